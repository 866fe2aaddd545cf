#pragma once
// Error information: the per-thread error object that a failing call leaves for its caller,
// and the exceptions our code raises inside a COM method before the boundary turns them
// into an HRESULT. No exception passes an interface method: every entry point catches and
// calls HandleComException.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/Interfaces.h"

// A failure carrying the HRESULT a COM call returned, and its message (code page 949).
class EOleSysError : public std::runtime_error {
 public:
  EOleSysError(const std::string& message, HRESULT code)
      : std::runtime_error(message), code_(code) {}
  HRESULT ErrorCode() const { return code_; }

 private:
  HRESULT code_;
};

// Raises EOleSysError for a failed HRESULT, with the message of the current error
// information when there is one, else a generic text naming the code. For calls that leave
// error information on failure and clear it when they begin (type libraries, creation).
void OleCheck(HRESULT hr);
// The same for calls that never set error information (the variant functions): the message
// is the code's own text, whatever an earlier failure left on the thread.
void OleCheckCode(HRESULT hr);

// A new, empty error object.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Replaces this thread's error object (nullptr clears it). reserved must be 0. A call that
// reports failures through error information clears it when it begins, so what a caller
// finds after it is that call's own (or nothing).
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands out and clears this thread's error object; S_FALSE and nullptr when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

// Sets this thread's error object from plain texts (code page 949).
void SetErrorInfoText(REFGUID iid, std::string_view source, std::string_view description);

// Turns the exception being handled (call from inside a catch block) into an HRESULT and
// error information naming the interface and source (the ProgID): an EOleSysError gives
// its own code, anything else E_UNEXPECTED; the description is the exception's message.
HRESULT HandleComException(REFIID iid, std::string_view source) noexcept;

// The text of an HRESULT for messages: "Unspecified error (0x80004005)".
std::string HResultText(HRESULT hr);
