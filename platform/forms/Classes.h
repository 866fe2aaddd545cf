#pragma once
// The roots of the component world: TObject, TPersistent with Assign, the notify event,
// the shift state of input events, TComponent with its owner (who frees what it owns),
// free notifications across owners and the component state, and TStrings / TStringList.
//
// Liveness: a component hands out a token (Alive) that expires when the component is
// freed. Code that calls out into user handlers and may find its own object freed on
// return keeps a TAliveGuard and checks it before touching the object again.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/text/Convert.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  // The class name as forms and messages show it ("TPanel"): the most derived class's own
  // name, without its namespace, read from the type so no class has to restate it.
  std::string ClassName() const;
};

// Errors of the component layer, each with its own class as callers catch them apart
// (EConvertError, for a value a property cannot take, is the text layer's).
class EComponentError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
class EStringListError : public std::out_of_range {
  using std::out_of_range::out_of_range;
};

// An object whose state can be copied from another of a compatible class.
class TPersistent : public TObject {
 public:
  // Copies Source into this object. The default asks Source (AssignTo) and otherwise
  // raises EConvertError naming both classes.
  virtual void Assign(const TPersistent& Source);

 protected:
  // Copies this object into Dest; the default raises EConvertError.
  virtual void AssignTo(TPersistent& Dest) const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Calls an event with a copy of the handler: the handler may free the object that holds
// it (and so the handler itself) while it runs.
template <class F, class... A>
inline void Fire(const F& event, A&&... args) {
  if (!event) return;
  F copy = event;
  copy(std::forward<A>(args)...);
}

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

enum TOperation { opInsert, opRemove };

// Component state flags.
enum : unsigned {
  csLoading = 1u << 0,     // being read from a form resource
  csReading = 1u << 1,
  csDestroying = 1u << 2,  // its destructor has begun
};
using TComponentState = unsigned;

class TComponent;

// True while the component it was made from lives.
class TAliveGuard {
 public:
  explicit TAliveGuard(const TComponent* c);
  explicit operator bool() const { return !token_.expired(); }

 private:
  std::weak_ptr<const int> token_;
};

// Runs Undo at the end of a scope, unless the component that Alive watches was freed
// meanwhile: how a control puts back a state it changed around a call that may free it.
template <class F>
class TUndoWhileAlive {
 public:
  TUndoWhileAlive(const TAliveGuard& Alive, F Undo) : alive_(Alive), undo_(std::move(Undo)) {}
  ~TUndoWhileAlive() {
    if (armed_ && alive_) undo_();
  }
  // The state is kept as it now is: Undo does not run.
  void Dismiss() { armed_ = false; }
  TUndoWhileAlive(const TUndoWhileAlive&) = delete;
  TUndoWhileAlive& operator=(const TUndoWhileAlive&) = delete;

 private:
  const TAliveGuard& alive_;
  F undo_;
  bool armed_ = true;
};

// A component belongs to its owner, which frees it when the owner itself goes; a component
// freed earlier leaves its owner's list. Components that refer to each other across owners
// ask for a free notification: when either is freed the other's Notification(.., opRemove)
// runs, so it can clear its reference.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // Throws EComponentError for a name that is no identifier or that another component of
  // the same owner already has (compared without regard to ASCII case).
  void SetName(const std::string& name);
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Throws std::out_of_range for an index outside 0 .. ComponentCount - 1.
  TComponent* Components(int index) const;
  // The owned component of that name (compared without regard to ASCII case), or null.
  TComponent* FindComponent(const std::string& name) const;
  // Takes AComponent from its owner (if any) into this one's list; RemoveComponent lets go.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponentState ComponentState() const { return state_; }
  void SetLoading(bool on);  // the form reader's bracket; Loaded runs when it ends

  // AComponent is told (Notification opRemove) when this component is freed, and this
  // one when AComponent is. RemoveFreeNotification undoes it.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // The token behind TAliveGuard.
  std::weak_ptr<const int> AliveToken() const { return alive_; }

  // Free-form number for the program's own use.
  std::intptr_t Tag = 0;

 protected:
  // AComponent was inserted into or is leaving this component's owner list, or (opRemove)
  // a component that this one asked to be told about is being freed.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // After the form reader has set every property of the component.
  virtual void Loaded() {}
  // A property setter's first step: stores value in the property's field and tells whether
  // that changed it, so that the setter repaints, realigns or notifies only then.
  template <class T>
  static bool ChangeField(T& field, const std::type_identity_t<T>& value) {
    if (field == value) return false;
    field = value;
    return true;
  }

 private:
  void Insert(TComponent* c);
  void Remove(TComponent* c);
  void NotifyOwned(TComponent* c, TOperation op);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_ = 0;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// Splits a text into lines at CR LF, CR or LF; a line end at the very end starts no line.
std::vector<std::string> SplitLines(std::string_view text);

// A list of code page 949 strings, each with an optional object pointer.
class TStrings : public TPersistent {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Throws EStringListError for an index outside 0 .. Count - 1.
  const std::string& Strings(int index) const;
  void SetStrings(int index, const std::string& s);
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* o);
  int Add(const std::string& s, TObject* o = nullptr);
  // index may be Count (append); other indexes outside 0 .. Count throw.
  void Insert(int index, const std::string& s, TObject* o = nullptr);
  void Delete(int index);
  void Clear();
  // The first index of s compared without regard to ASCII case, or -1.
  int IndexOf(const std::string& s) const;
  // The lines joined with CR LF after each; setting splits at CR LF, CR or LF.
  std::string Text() const;
  void SetText(const std::string& text);
  void Assign(const TPersistent& Source) override;

  // After every change.
  TNotifyEvent OnChange;

 private:
  void Changed();
  void Check(int index) const;
  std::vector<std::pair<std::string, TObject*>> items_;
};

class TStringList : public TStrings {
 public:
};
