#pragma once
// TImageButton: the image control turned into a button. It keeps four pictures and shows a
// copy of one of them in the image's own Picture as the pointer, the left button and the
// enabled state change: PictureUp normally, PictureOver under the pointer, PictureDown from a
// left press to its release, PictureDisable while disabled. Clicking is the image's own
// click; every swap follows the platform's handling of the message, so the mouse events and
// the click see the state before it.
//
// State: 0 released or disabled, 1 down, 2 over, 3 normal. While the button's own enabled
// flag is clear no message swaps anything, and a swap to the current state is skipped.
// A handler that throws still gets its swap; a press whose capture is taken away (an error
// box, another window) ends released, so nothing stays shown down.

#include <cstdint>

#include "effects/GrUtils.h"
#include "platform/forms/Image.h"
#include "platform/forms/Picture.h"

class TClassRegistry;

class TImageButton : public TImage {
 public:
  explicit TImageButton(TComponent* AOwner);

  std::uint8_t State() const { return state_; }

  // The button's own copy of the enabled state.
  bool Enabled() const { return enabled_; }
  // The platform's change first; then True shows PictureUp (State 3), False shows
  // PictureDisable (State 0), even when it is empty. While the form is being read
  // nothing is shown: the form's stored Picture stays.
  void SetEnabled(bool Value) override;

  TPicture* PictureDisable() { return &pictureDisable_; }
  TPicture* PictureDown() { return &pictureDown_; }
  TPicture* PictureOver() { return &pictureOver_; }
  TPicture* PictureUp() { return &pictureUp_; }
  // Copy into the held picture; the disabled one is also shown while disabled, the up one
  // while enabled.
  void SetPictureDisable(const TPicture& Value);
  void SetPictureDown(const TPicture& Value);
  void SetPictureOver(const TPicture& Value);
  void SetPictureUp(const TPicture& Value);

  void WndProc(TMessage& m) override;

 protected:
  void CancelMode() override;
  void Paint() override;

 private:
  void Swap(std::uint32_t msg);
  void ShowState(std::uint8_t state, const TPicture& picture);

  std::uint8_t state_ = 3;
  bool enabled_ = true;
  TPicture pictureDisable_;
  TPicture pictureDown_;
  TPicture pictureOver_;
  TPicture pictureUp_;
  TPaintGuard paintGuard_;
};

// TImageButton for the form reader: the image's properties and the four pictures
// ("PictureUp.Resource", ...), loaded straight into the held pictures without showing them.
void RegisterImageButton(TClassRegistry& Classes);
