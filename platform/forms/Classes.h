#pragma once
// The roots of the component world: TObject, the notify event, the shift state of input
// events, and TComponent with its owner, who frees what it owns.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Keys and buttons held during an input event.
enum TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr TShiftState(std::initializer_list<TShiftStateItem> items) {
    for (auto i : items) bits_ |= Bit(i);
  }
  constexpr bool Contains(TShiftStateItem i) const { return (bits_ & Bit(i)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TShiftState& Include(TShiftStateItem i) { bits_ |= Bit(i); return *this; }
  constexpr TShiftState& Exclude(TShiftStateItem i) { bits_ &= ~Bit(i); return *this; }
  friend constexpr bool operator==(TShiftState, TShiftState) = default;

 private:
  static constexpr std::uint8_t Bit(TShiftStateItem i) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(i));
  }
  std::uint8_t bits_ = 0;
};

// A component belongs to its owner, which frees it when the owner itself goes; a component
// freed earlier leaves its owner's list.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Throws std::out_of_range for an index outside 0 .. ComponentCount - 1.
  TComponent* Components(int index) const;
  // The owned component of that name (compared without regard to ASCII case), or null.
  TComponent* FindComponent(const std::string& name) const;

  // Free-form number for the program's own use.
  std::intptr_t Tag = 0;

 private:
  void Insert(TComponent* c);
  void Remove(TComponent* c);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
};
