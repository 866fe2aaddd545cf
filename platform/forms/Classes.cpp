#include "platform/forms/Classes.h"

#include <algorithm>
#include <stdexcept>
#include <strings.h>

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->Insert(this);
}

TComponent::~TComponent() {
  // Free the owned components last-first; each leaves the list as it goes.
  while (!components_.empty()) delete components_.back();
  if (owner_) owner_->Remove(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw std::out_of_range("TComponent::Components: index " + std::to_string(index) +
                            " out of range");
  return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (auto* c : components_)
    if (strcasecmp(c->Name().c_str(), name.c_str()) == 0) return c;
  return nullptr;
}

void TComponent::Insert(TComponent* c) {
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::Remove(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
  c->owner_ = nullptr;
}
