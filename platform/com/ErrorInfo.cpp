/*
 * Implements the per-thread error object and the conversions between exceptions and HRESULTs.
 * TErrorObject holds a GUID, three UTF-16 texts and a help context, and exposes them for writing
 * through ICreateErrorInfo and for reading through IErrorInfo. CreateErrorInfo makes one,
 * SetErrorInfo stores it in a thread_local slot, and GetErrorInfo takes it out and leaves the slot
 * empty. SetErrorInfoText and HandleComException fill that slot from exception messages when a COM
 * method fails. OleCheck and OleCheckCode go the other way: they turn a failed HRESULT back into
 * an EOleSysError, and only OleCheck reads its message from the slot.
 */
#include "platform/com/ErrorInfo.h"

#include <cstdio>
#include <new>

#include "platform/com/Bstr.h"
#include "platform/text/CodePage.h"

namespace {

class TErrorObject final : public TComObject, public IErrorInfo, public ICreateErrorInfo {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // IUnknown appears only in the IErrorInfo row, so asking either interface for IUnknown gives
    // the same pointer.
    return QueryInterfaceTable(iid, object, TInterfaceRow<IErrorInfo>{this, {IID_IUnknown, IID_IErrorInfo}},
                               TInterfaceRow<ICreateErrorInfo>{this, {IID_ICreateErrorInfo}});
  }
  BADUK_COM_REFCOUNT

  HRESULT GetGUID(GUID* guid) override {
    if (guid == nullptr) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* s) override { return Out(source_, s); }
  HRESULT GetDescription(BSTR* s) override { return Out(description_, s); }
  HRESULT GetHelpFile(BSTR* s) override { return Out(helpFile_, s); }
  HRESULT GetHelpContext(DWORD* c) override {
    if (c == nullptr) return E_INVALIDARG;
    *c = helpContext_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPCOLESTR s) override { return In(s, source_); }
  HRESULT SetDescription(LPCOLESTR s) override { return In(s, description_); }
  HRESULT SetHelpFile(LPCOLESTR s) override { return In(s, helpFile_); }
  HRESULT SetHelpContext(DWORD c) override {
    helpContext_ = c;
    return S_OK;
  }

 private:
  // A null BSTR counts as out of memory only when the text is non-empty; an empty description may
  // legitimately come back as a null BSTR with S_OK.
  static HRESULT Out(const std::u16string& text, BSTR* s) {
    if (s == nullptr) return E_INVALIDARG;
    *s = BstrFromUtf16(text);
    return *s || text.empty() ? S_OK : E_OUTOFMEMORY;
  }
  // A null pointer stores an empty text. Copying may throw bad_alloc, which must not cross the
  // interface, so any exception becomes E_OUTOFMEMORY and the old text stays.
  static HRESULT In(LPCOLESTR s, std::u16string& text) {
    try {
      text = s ? std::u16string(s) : std::u16string();
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

  GUID guid_;
  std::u16string source_, description_, helpFile_;
  DWORD helpContext_ = 0;
};

ComPtr<IErrorInfo>& ThreadError() {
  // Each thread has its own slot, so an error left by a call on one thread is never seen by
  // another.
  thread_local ComPtr<IErrorInfo> error;
  return error;
}

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (info == nullptr) return E_INVALIDARG;
  *info = nullptr;
  // The nothrow form is used so that an allocation failure returns E_OUTOFMEMORY instead of
  // throwing out of a COM entry point.
  auto* e = new (std::nothrow) TErrorObject;
  if (e == nullptr) return E_OUTOFMEMORY;
  return e->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(info));
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  ThreadError() = info;
  return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
  if (reserved != 0 || info == nullptr) return E_INVALIDARG;
  *info = ThreadError().Detach();
  return *info ? S_OK : S_FALSE;
}

void SetErrorInfoText(REFGUID iid, std::string_view source, std::string_view description) {
  ComPtr<ICreateErrorInfo> create;
  // If creation fails, the thread's slot keeps whatever it held before.
  if (FAILED(CreateErrorInfo(create.Put()))) return;
  create->SetGUID(iid);
  // The setters' results are ignored: a text that fails to copy stays empty, but the object is
  // still published.
  create->SetSource(Cp949ToUtf16(source).c_str());
  create->SetDescription(Cp949ToUtf16(description).c_str());
  ComPtr<IErrorInfo> error;
  // The object is published through its IErrorInfo side, which is the interface that GetErrorInfo
  // hands out.
  if (SUCCEEDED(create.As(IID_IErrorInfo, error))) SetErrorInfo(0, error.Get());
}

HRESULT HandleComException(REFIID iid, std::string_view source) noexcept {
  try {
    // Rethrows the exception now being handled so the clauses below can sort it by type; outside a
    // catch block this would call std::terminate.
    throw;
  } catch (const EOleSysError& e) {
    // Building the error object may itself throw, for example while converting the text, and this
    // function is noexcept, so that exception is swallowed and only the HRESULT is reported.
    try {
      SetErrorInfoText(iid, source, e.what());
    } catch (...) {
    }
    // A code that is not a failure would read as success to the caller, so it becomes
    // E_UNEXPECTED; for example, an EOleSysError carrying S_FALSE returns E_UNEXPECTED.
    return FAILED(e.ErrorCode()) ? e.ErrorCode() : E_UNEXPECTED;
  } catch (const std::bad_alloc&) {
    // When memory has run out, no new error object is allocated; the slot is cleared so no stale
    // description from an earlier failure is left behind.
    SetErrorInfo(0, nullptr);
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    try {
      SetErrorInfoText(iid, source, e.what());
    } catch (...) {
    }
    return E_UNEXPECTED;
  } catch (...) {
    // An unknown exception type has no message, so the slot is cleared instead of filled.
    SetErrorInfo(0, nullptr);
    return E_UNEXPECTED;
  }
}

// Known codes give their name with the code in hex, and any other code gives "OLE error" with the
// code; for example, 0x8000FFFF gives "Catastrophic failure (0x8000FFFF)".
std::string HResultText(HRESULT hr) {
  const char* name = nullptr;
  switch (hr) {
    case S_OK: name = "No error"; break;
    case E_NOTIMPL: name = "Not implemented"; break;
    case E_NOINTERFACE: name = "Interface not supported"; break;
    case E_POINTER: name = "Invalid pointer"; break;
    case E_FAIL: name = "Unspecified error"; break;
    case E_UNEXPECTED: name = "Catastrophic failure"; break;
    case E_OUTOFMEMORY: name = "Not enough storage is available to complete this operation"; break;
    case E_INVALIDARG: name = "The parameter is incorrect"; break;
    case CLASS_E_CLASSNOTAVAILABLE: name = "ClassFactory cannot supply requested class"; break;
    case CLASS_E_NOAGGREGATION: name = "Class does not support aggregation"; break;
    case REGDB_E_CLASSNOTREG: name = "Class not registered"; break;
    case CO_E_CLASSSTRING: name = "Invalid class string"; break;
    case DISP_E_MEMBERNOTFOUND: name = "Member not found"; break;
    case DISP_E_UNKNOWNNAME: name = "Unknown name"; break;
    case DISP_E_TYPEMISMATCH: name = "Type mismatch"; break;
    case DISP_E_BADPARAMCOUNT: name = "Invalid number of parameters"; break;
    case DISP_E_PARAMNOTOPTIONAL: name = "Parameter not optional"; break;
    case DISP_E_OVERFLOW: name = "Out of present range"; break;
    case DISP_E_EXCEPTION: name = "Exception occurred"; break;
    case TYPE_E_LIBNOTREGISTERED: name = "Library not registered"; break;
    default: break;
  }
  char code[16];
  // The cast to unsigned prints a negative failure code as its 32-bit pattern: E_FAIL prints as
  // 0x80004005, which is 10 characters plus the terminator, well within the 16-byte buffer.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return name ? std::string(name) + " (" + code + ")" : std::string("OLE error ") + code;
}

void OleCheckCode(HRESULT hr) {
  // Never touches the thread's slot, so it neither reads nor clears an error object that an
  // earlier call left there.
  if (FAILED(hr)) throw EOleSysError(HResultText(hr), hr);
}

void OleCheck(HRESULT hr) {
  if (SUCCEEDED(hr)) return;
  ComPtr<IErrorInfo> error;
  std::string message;
  // Only S_OK means an object was found. The slot is emptied either way, and the description is
  // converted to code page 949 to match EOleSysError's messages.
  if (GetErrorInfo(0, error.Put()) == S_OK) {
    TBstr d;
    if (SUCCEEDED(error->GetDescription(d.Put()))) message = d.ToCp949();
  }
  // Falls back to the code's own text when there is no error object or its description is empty.
  if (message.empty()) message = HResultText(hr);
  throw EOleSysError(message, hr);
}
