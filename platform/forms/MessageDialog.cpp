#include "platform/forms/MessageDialog.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every open box's buttons by window, for MessageBoxButtonOf; boxes nest, so several rows
// can be open at once.
std::map<HWND, TButton*>& OpenButtons() {
  static std::map<HWND, TButton*> open;
  return open;
}

// The box shows captions as they stand: "&" is no accelerator mark there.
std::string Literal(const std::string& caption) {
  std::string out;
  for (char ch : caption) {
    out += ch;
    if (ch == '&') out += '&';
  }
  return out;
}

class TButtonRow : public TMessageBoxButtons {
 public:
  explicit TButtonRow(const TMessageBoxButtonRow& row) : row_(row) {
    try {
      Build();
    } catch (...) {
      Forget();
      throw;
    }
  }
  ~TButtonRow() override { Forget(); }
  std::vector<HWND> Windows() const override {
    std::vector<HWND> out;
    for (const auto& b : buttons_) out.push_back(b->HandleAllocated() ? b->Handle() : 0);
    return out;
  }

 private:
  void Build() {
    const TMessageBoxParams& p = *row_.Params;
    for (std::size_t i = 0; i < p.Buttons.size(); ++i) {
      auto b = std::make_unique<TButton>(nullptr);
      const TRect& r = row_.Bounds.at(i);
      b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      b->SetCaption(Literal(p.Buttons[i].Caption));
      b->Font()->SetName("MS Sans Serif");
      b->Font()->SetSize(8);
      b->Font()->SetColor(clBtnText);
      b->SetDefault(i == p.DefaultButton);
      b->SetCancel(p.CancelResult != 0 && p.Buttons[i].Result == p.CancelResult);
      const int result = p.Buttons[i].Result;
      b->OnClick = [this, result](TObject*) { row_.Answer(result); };
      TButton* self = b.get();
      // The button Enter chooses is the focused one: the default frame follows the focus.
      b->OnEnter = [this, self](TObject*) {
        for (const auto& other : buttons_) other->SetDefault(other.get() == self);
      };
      // Escape and the arrows are the box's keys.
      b->OnKeyDown = [this, self](TObject*, std::uint16_t& key, TShiftState) {
        if (key == VK_RETURN || key == VK_SPACE || key == VK_TAB) return;
        if (self->HandleAllocated() && row_.Key(self->Handle(), key)) key = 0;
      };
      buttons_.push_back(std::move(b));
      self->SetParentWindow(row_.Box);
      OpenButtons()[self->Handle()] = self;
    }
  }
  void Forget() {
    for (const auto& b : buttons_)
      if (b->HandleAllocated()) OpenButtons().erase(b->Handle());
  }

  TMessageBoxButtonRow row_;
  std::vector<std::unique_ptr<TButton>> buttons_;
};

// Installed when the library loads, before any program can show a box.
struct Installer {
  Installer() { SetMessageBoxButtonBuilder(&BuildMessageBoxButtons); }
} installer;

}  // namespace

std::unique_ptr<TMessageBoxButtons> BuildMessageBoxButtons(const TMessageBoxButtonRow& row) {
  return std::make_unique<TButtonRow>(row);
}

TButton* MessageBoxButtonOf(HWND w) {
  auto it = OpenButtons().find(w);
  return it == OpenButtons().end() ? nullptr : it->second;
}
