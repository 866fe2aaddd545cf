/*
 * Implements the component layer: class names read from RTTI, Assign with its AssignTo fallback,
 * ownership with free notifications and liveness tokens, and the TStrings list. An owner keeps
 * components_, and each owned component keeps owner_. Insert and Remove change both sides
 * together, and InsertComponent and RemoveComponent wrap them with notifications to the owner and
 * its components. freeNotifies_ links are stored on both sides, so either destructor can undo
 * them. Every TStrings change except SetObjects goes through Changed, which fires OnChange.
 */
#include "platform/forms/Classes.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <cctype>
#include <stdexcept>
#include <typeinfo>
#include <strings.h>
#include <utility>

// ---- TPersistent ----

std::string TObject::ClassName() const {
  // If demangling fails, the mangled name is used instead; freeing a null result does nothing.
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  // Drop the namespaces ("(anonymous namespace)::TProbe" is a TProbe); a template's
  // arguments keep theirs.
  const std::size_t end = std::min(name.find('<'), name.size());
  // The search for "::" stops at the first '<', so "ns::TFoo<ns::TBar>" yields "TFoo<ns::TBar>".
  const std::size_t colons = name.rfind("::", end);
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// A class pair where neither side overrides ends in the base AssignTo, which raises EConvertError.
void TPersistent::Assign(const TPersistent& Source) { Source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& Dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + Dest.ClassName());
}

// ---- TComponent ----

TAliveGuard::TAliveGuard(const TComponent* c) : token_(c->AliveToken()) {}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

// Flagged and token expired first, so guards taken on this component already read false while
// notification handlers run.
TComponent::~TComponent() {
  state_ |= csDestroying;
  alive_.reset();
  // Everyone that asked to be told lets go of this component first.
  while (!freeNotifies_.empty()) {
    // Each link is popped here and erased from the other side's list, so neither side can notify
    // the other again.
    TComponent* c = freeNotifies_.back();
    freeNotifies_.pop_back();
    std::erase(c->freeNotifies_, this);
    c->Notification(this, opRemove);
  }
  // Free the owned components last-first; each leaves the list as it goes.
  while (!components_.empty()) delete components_.back();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  // Setting the current name again returns at once. An empty name is always accepted and clears
  // the name.
  if (name == name_) return;
  if (!name.empty()) {
    // The first character must be a letter or '_', and the rest letters, digits or '_': "_a1"
    // passes, "1a" fails.
    bool ok = std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_';
    for (char ch : name)
      ok = ok && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
    if (!ok) throw EComponentError("'" + name + "' is not a valid component name");
    if (owner_) {
      TComponent* other = owner_->FindComponent(name);
      // The match ignores case, so "Button1" clashes with "button1". It does not clash when the
      // match is this component, which lets "btn" be renamed to "Btn".
      if (other && other != this)
        throw EComponentError("A component named " + name + " already exists");
    }
  }
  name_ = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw std::out_of_range("TComponent::Components: index " + std::to_string(index) +
                            " out of range");
  return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // An empty name never matches, so unnamed components cannot be found by name.
  if (name.empty()) return nullptr;
  for (auto* c : components_)
    if (strcasecmp(c->Name().c_str(), name.c_str()) == 0) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  if (!c || c->owner_ == this) return;
  // The name clash is checked before c leaves its old owner, so a throw leaves c where it was.
  if (!c->name_.empty() && FindComponent(c->name_))
    throw EComponentError("A component named " + c->name_ + " already exists");
  if (c->owner_) c->owner_->RemoveComponent(c);
  Insert(c);
  NotifyOwned(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  if (!c || c->owner_ != this) return;
  // Notifies before removing, so handlers still find c in the list.
  NotifyOwned(c, opRemove);
  Remove(c);
}

void TComponent::NotifyOwned(TComponent* c, TOperation op) {
  // Every component of the owner hears of the change, the owner too.
  Notification(c, op);
  // The list is walked as a copy because handlers may add, remove or free components. The find
  // check skips any that left meanwhile.
  std::vector<TComponent*> others = components_;
  for (TComponent* o : others)
    if (o != c && std::find(components_.begin(), components_.end(), o) != components_.end())
      o->Notification(c, op);
}

void TComponent::SetLoading(bool on) {
  if (on) {
    state_ |= csLoading | csReading;
  } else if (state_ & csLoading) {
    state_ &= ~(csLoading | csReading);
    Loaded();
  }
}

void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this) return;
  // Stored on both sides, each at most once; asking twice adds nothing.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end())
    freeNotifies_.push_back(c);
  if (std::find(c->freeNotifies_.begin(), c->freeNotifies_.end(), this) == c->freeNotifies_.end())
    c->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  if (!c) return;
  std::erase(freeNotifies_, c);
  std::erase(c->freeNotifies_, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

// Raw list changes with no notifications and no name check; callers notify.
void TComponent::Insert(TComponent* c) {
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::Remove(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
  c->owner_ = nullptr;
}

// ---- TStrings ----

void TStrings::Check(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStrings::Strings(int index) const {
  Check(index);
  return items_[static_cast<std::size_t>(index)].first;
}

void TStrings::SetStrings(int index, const std::string& s) {
  Check(index);
  items_[static_cast<std::size_t>(index)].first = s;
  Changed();
}

TObject* TStrings::Objects(int index) const {
  Check(index);
  return items_[static_cast<std::size_t>(index)].second;
}

void TStrings::SetObjects(int index, TObject* o) {
  Check(index);
  items_[static_cast<std::size_t>(index)].second = o;
}

int TStrings::Add(const std::string& s, TObject* o) {
  items_.emplace_back(s, o);
  Changed();
  // Returns the new item's index, which is always the last one.
  return Count() - 1;
}

void TStrings::Insert(int index, const std::string& s, TObject* o) {
  // index equal to Count is allowed and appends.
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, {s, o});
  Changed();
}

void TStrings::Delete(int index) {
  Check(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStrings::Clear() {
  // Clearing an empty list fires no OnChange.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (strcasecmp(items_[static_cast<std::size_t>(i)].first.c_str(), s.c_str()) == 0) return i;
  return -1;
}

std::string TStrings::Text() const {
  std::string out;
  // Every line, the last included, ends in CR LF: {"a","b"} gives "a\r\nb\r\n", and an empty list
  // gives "".
  for (const auto& [s, o] : items_) out += s + "\r\n";
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(std::move(cur));
      cur.clear();
      open = false;
      // CR LF counts as a single break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  // A final line is added only when characters follow the last break: "a\n" gives {"a"}, "\n\n"
  // gives {"",""}, and "" gives {}.
  if (open) out.push_back(std::move(cur));
  return out;
}

void TStrings::SetText(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  // Replacing the text drops every object pointer.
  items_.clear();
  for (std::string& line : lines) items_.emplace_back(std::move(line), nullptr);
  Changed();
}

void TStrings::Assign(const TPersistent& Source) {
  if (auto* s = dynamic_cast<const TStrings*>(&Source)) {
    // Assigning a list to itself does nothing and fires no OnChange. Otherwise both the strings
    // and the object pointers are copied.
    if (s == this) return;
    items_ = s->items_;
    Changed();
    return;
  }
  // Any other source goes through the base Assign, which asks Source and otherwise throws.
  TPersistent::Assign(Source);
}

// Fire calls a copy of the handler, so the handler may free this list while it runs.
void TStrings::Changed() { Fire(OnChange, this); }
