#pragma once
// The page's script engine: Duktape with the page's objects bound through their dispatch
// interfaces. Each object appears as a JavaScript object whose accessors and methods come
// from its type information: reading a property is a property get, assigning it a property
// put (a put by reference when an object is assigned and the member has one), a method is a
// function calling the member. Member names match in any letter case, as the object's own
// name lookup does; reading, assigning or calling a name the object does not have throws a
// TypeError with the hresult DISP_E_UNKNOWNNAME. Values cross as:
//   VT_EMPTY <-> undefined, VT_NULL <-> null, VT_BOOL <-> boolean, numbers <-> number
//   (integers within 32 bits go as VT_I4, others as VT_R8), VT_BSTR <-> string (UTF-16 on
//   both sides), VT_DISPATCH <-> a bound object (a null pointer reads as null).
// A failed call throws an Error whose message carries the object's error description and
// the HRESULT, with the properties `hresult` (unsigned) and `description`.
//
// Duktape unwinds with longjmp: no C++ object with a destructor may be alive in a frame
// that Duktape can unwind. Native functions do their work in a guarded call and throw only
// once that work is done; every call into script code from C++ is a protected call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Interfaces.h"
#include "platform/com/Variant.h"

struct duk_hthread;
using duk_context = duk_hthread;
struct TypeDescription;

// An error a script raised, or its failure to compile.
struct TScriptError {
  std::string Message;  // "TypeError: x is not a function", UTF-8
  int Line = 0;         // page line; 0 when unknown
  bool Aborted = false; // the host stopped the scripts (host.exit or an earlier error)
};

// A dispatch object as scripts hold it. Once released (the object left the page) every
// script reference to it throws.
struct TScriptObject {
  ComPtr<IDispatch> Dispatch;
  std::string Name;  // for messages: the page id, or "object"
  bool Released = false;
};

// A C++ failure to hand to the script as an exception (a native function's error).
class EScriptThrow : public std::runtime_error {
 public:
  enum Kind { Error, TypeError, RangeError, Abort };
  EScriptThrow(Kind kind, const std::string& message, HRESULT hr = 0,
               std::string description = {})
      : std::runtime_error(message), kind_(kind), hr_(hr), description_(std::move(description)) {}
  Kind ErrorKind() const { return kind_; }
  HRESULT Code() const { return hr_; }
  const std::string& Description() const { return description_; }  // UTF-8; may be empty

 private:
  Kind kind_;
  HRESULT hr_;
  std::string description_;
};

class TScriptEngine {
 public:
  // A native function of the host object: reads its arguments from the context, pushes at
  // most one result and returns 1 (a result) or 0; raises EScriptThrow for an error.
  using Native = std::function<int(duk_context*)>;

  explicit TScriptEngine(std::string fileName);
  ~TScriptEngine();
  TScriptEngine(const TScriptEngine&) = delete;
  TScriptEngine& operator=(const TScriptEngine&) = delete;

  duk_context* Context() const { return ctx_; }
  const std::string& FileName() const { return fileName_; }

  // A global variable holding the bound object.
  std::shared_ptr<TScriptObject> DefineObject(const std::string& name, ComPtr<IDispatch> object);
  // A function member of the global object `objectName` (made on first use).
  void DefineNative(const std::string& objectName, const std::string& name, Native fn);

  // Runs a plain script block whose text starts on page line `line`, or on line `line` of
  // the script file `fileName` (errors then give that file's lines).
  std::optional<TScriptError> Run(std::string_view code, int line, const std::string& fileName = {});
  // Compiles an event handler: `code` run with `args` bound to the event's arguments.
  // Returns the handler's number.
  std::optional<TScriptError> CompileHandler(std::string_view code,
                                             const std::vector<std::string>& args, int line,
                                             int* handler);
  // Calls a handler with the event's arguments (declaration order); arguments passed by
  // reference get the handler's final values of their names. A by-reference value that
  // does not convert leaves the argument as it was.
  std::optional<TScriptError> CallHandler(int handler, std::span<VARIANT* const> args);

  // Cuts every script reference off from its object (reads and calls then throw).
  void ReleaseAll();
  // The same for the script references to one object (by COM identity).
  void ReleaseObject(IUnknown* identity);

  // Values for natives (the host object).
  static std::u16string StringAt(duk_context* ctx, int index);  // String(value)
  static void PushString(duk_context* ctx, std::u16string_view text);
  // UTF-8 for output.
  static std::string Utf8At(duk_context* ctx, int index);

  // Called from the guarded native trampolines.
  int CallNative(std::size_t index);
  int InvokeMember(int mode);
  int Finalize();
  void UnknownMember();

  // True when a pending error or an exit has been asked for; natives then stop the script.
  std::function<bool()> ShouldAbort;

 private:
  // The error on the stack; its line from the stack's frames of `file` (the page's when empty).
  std::optional<TScriptError> TakeError(int fallbackLine, const std::string& file = {});
  void PushObject(std::shared_ptr<TScriptObject> object);
  // The binding of the object's type, made on first use: "proto", the prototype of its
  // targets, and "wrap", the function that puts a target behind its proxy.
  void PushBinding(IDispatch* disp);
  // The accessors and methods of the type on the object at obj, and each member's name
  // under its lower case form on the object at names.
  void DefineMembers(const TypeDescription& type, int obj, int names);
  void PushVariant(const VARIANT& v);
  // Converts the value at index; raises EScriptThrow for a value with no VARIANT form.
  void ToVariant(int index, VARIANT* out);
  // Runs a native's body and returns its result; a failure is left on the stack as the
  // script's exception and gives -1.
  template <class Body>
  int Guarded(Body&& body);
  // Throws the abort the script cannot catch once ShouldAbort says so.
  void StopIfAborted() const;

  duk_context* ctx_ = nullptr;
  std::string fileName_;
  std::vector<Native> natives_;
  std::vector<std::weak_ptr<TScriptObject>> objects_;
  std::unordered_set<void*> holders_;  // the scripts' references, freed by finalizers
  int handlers_ = 0;
};

// HRESULT as "0x80020009".
std::string HResultHex(HRESULT hr);
// A failure as the page reads it (UTF-8): the object's description followed by the code, or
// the code's own text when there is no description; a description that already ends with its
// code ("Type mismatch (0x80020005)") is not given it twice.
std::string FailureText(const std::string& description, HRESULT code);
// JavaScript's internal text (CESU-8) and UTF-16.
std::string Utf16ToCesu8(std::u16string_view text);
std::u16string Cesu8ToUtf16(std::string_view text);
