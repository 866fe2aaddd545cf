/*
 * Drives the button from a table of four messages, each naming the state it leads to and the held
 * picture shown there. WndProc lets the image handle every message first; table messages then
 * reach Swap, which copies that picture into Picture through ShowState, as SetEnabled and
 * CancelMode do. The picture setters copy into Picture directly and leave the state alone.
 */
#include "effects/ImageButton.h"

#include "effects/MediaLib.h"
#include "platform/forms/FormReader.h"

namespace {

// The messages that swap the picture: the state each leads to and the picture shown there.
struct TSwap {
  std::uint32_t msg;
  std::uint8_t state;
  TPicture* (TImageButton::*picture)();
};

// A leave leads to 3 and a release to 0, so after a release inside, the pointer gets no over
// picture until it has left (3) and entered again (2).
constexpr TSwap kSwaps[] = {
    {WM_LBUTTONDOWN, 1, &TImageButton::PictureDown},
    {WM_LBUTTONUP, 0, &TImageButton::PictureUp},
    {CM_MOUSEENTER, 2, &TImageButton::PictureOver},
    {CM_MOUSELEAVE, 3, &TImageButton::PictureUp},
};

const TSwap* SwapFor(std::uint32_t msg) {
  for (const TSwap& s : kSwaps)
    if (s.msg == msg) return &s;
  return nullptr;
}

}  // namespace

TImageButton::TImageButton(TComponent* AOwner) : TImage(AOwner) {}

void TImageButton::ShowState(std::uint8_t state, const TPicture& picture) {
  state_ = state;
  Picture()->Assign(picture);
}

void TImageButton::SetEnabled(bool Value) {
  TImage::SetEnabled(Value);
  enabled_ = Value;
  if (ComponentState() & csLoading) {
    state_ = Value ? 3 : 0;
    return;
  }
  if (Value)
    ShowState(3, pictureUp_);
  else
    ShowState(0, pictureDisable_);
}

void TImageButton::SetPictureDisable(const TPicture& Value) {
  pictureDisable_.Assign(Value);
  if (!enabled_) Picture()->Assign(pictureDisable_);
}

void TImageButton::SetPictureDown(const TPicture& Value) { pictureDown_.Assign(Value); }
void TImageButton::SetPictureOver(const TPicture& Value) { pictureOver_.Assign(Value); }

void TImageButton::SetPictureUp(const TPicture& Value) {
  pictureUp_.Assign(Value);
  // Shown at once whatever the state: while over, the up picture appears and the state stays 2.
  if (enabled_) Picture()->Assign(pictureUp_);
}

void TImageButton::Swap(std::uint32_t msg) {
  const TSwap* swap = SwapFor(msg);
  // An equal state skips the copy: a second press while already 1 keeps the picture shown before,
  // even if PictureDown has changed since.
  if (enabled_ && swap && state_ != swap->state) ShowState(swap->state, *(this->*swap->picture)());
}

void TImageButton::WndProc(TMessage& m) {
  const std::uint32_t msg = m.Msg;
  if (!SwapFor(msg)) {
    TImage::WndProc(m);
    return;
  }
  // The handlers run first and may free the button or throw; the swap follows only while
  // the button lives, and also when a handler threw.
  TAliveGuard alive(this);
  try {
    TImage::WndProc(m);
  } catch (...) {
    if (alive) Swap(msg);
    throw;
  }
  if (alive) Swap(msg);
}

void TImageButton::CancelMode() {
  TImage::CancelMode();
  // Only a held press (state 1) is undone, to 0 with the up picture.
  if (enabled_ && state_ == 1) ShowState(0, pictureUp_);
}

void TImageButton::Paint() {
  paintGuard_.Run(this, [this] { TImage::Paint(); });
}

void RegisterImageButton(TClassRegistry& Classes) {
  using V = const TFormValue&;
  using R = TFormReader&;
  const char* k = "TImageButton";
  Classes.Register(k, "TImage", [](TComponent* owner) -> TComponent* { return new TImageButton(owner); });
  struct Held {
    const char* name;
    TPicture* (TImageButton::*picture)();
  };
  for (Held h : {Held{"PictureDisable.Resource", &TImageButton::PictureDisable},
                 Held{"PictureDown.Resource", &TImageButton::PictureDown},
                 Held{"PictureOver.Resource", &TImageButton::PictureOver},
                 Held{"PictureUp.Resource", &TImageButton::PictureUp}}) {
    Classes.PropertyOf<TImageButton>(k, h.name, [p = h.picture](TImageButton& c, V v, R r) {
      LoadPictureResource(*(c.*p)(), v, r);
    });
  }
}
