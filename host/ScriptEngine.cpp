#include "host/ScriptEngine.h"

#include <duktape.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace {

constexpr int kGet = 0, kPut = 1, kMethod = 2;

TScriptEngine* EngineOf(duk_context* ctx) {
  duk_memory_functions f;
  duk_get_memory_functions(ctx, &f);
  return static_cast<TScriptEngine*>(f.udata);
}

// Nothing of C++ is alive in these frames when duk_throw unwinds them.
duk_ret_t NativeTrampoline(duk_context* ctx) {
  const int r = EngineOf(ctx)->CallNative(static_cast<std::size_t>(duk_get_current_magic(ctx)));
  if (r < 0) return duk_throw(ctx);
  return r;
}

duk_ret_t MemberTrampoline(duk_context* ctx) {
  const int r = EngineOf(ctx)->InvokeMember(duk_get_current_magic(ctx));
  if (r < 0) return duk_throw(ctx);
  return r;
}

duk_ret_t FinalizerTrampoline(duk_context* ctx) {
  EngineOf(ctx)->Finalize();
  return 0;
}

duk_ret_t UnknownMemberTrampoline(duk_context* ctx) {
  EngineOf(ctx)->UnknownMember();
  return duk_throw(ctx);
}

// What a page holds for a bound object: a proxy over the object, whose prototype carries the
// accessors and methods of the object's type, so that a name the object does not have raises
// instead of reading as undefined, and a name in other letter case finds its member as the
// object's own name lookup would. The names are lower case keys of a bare object; symbols
// and what every object inherits (toString, valueOf ...) pass through. The prototype, the
// names and the proxy's handler are made once per type and shared by all its objects: what
// each object adds is the proxy and its target, which holds only the object's reference.
// The binding takes the type's names and the raiser of unknown names, and gives the function
// that wraps a target.
constexpr char kBindObject[] = R"JS((function (names, unknown) {
  function member(target, key) {
    if (typeof key === 'symbol' || key in target) return key;
    var name = names[String(key).toLowerCase()];
    if (name === undefined) unknown(target, String(key));
    return name;
  }
  var handler = {
    get: function (t, key) { return t[member(t, key)]; },
    set: function (t, key, value) { t[member(t, key)] = value; return true; }
  };
  return function (target) { return new Proxy(target, handler); };
}))JS";
constexpr char kBindObjectKey[] = DUK_HIDDEN_SYMBOL("bind");
// The bindings made so far, by type ("proto" and "wrap" of each), and the one finalizer of
// every target.
constexpr char kTypesKey[] = DUK_HIDDEN_SYMBOL("types");
constexpr char kFinalizerKey[] = DUK_HIDDEN_SYMBOL("finalizer");

duk_ret_t ReadStack(duk_context* ctx, void*) {
  duk_get_prop_string(ctx, -1, "stack");
  return 1;
}

void FatalHandler(void*, const char* message) {
  std::fprintf(stderr, "pagehost: script engine failure: %s\n", message ? message : "");
  std::abort();
}

void PushThrow(duk_context* ctx, const EScriptThrow& e) {
  duk_errcode_t code = DUK_ERR_ERROR;
  if (e.ErrorKind() == EScriptThrow::TypeError) code = DUK_ERR_TYPE_ERROR;
  if (e.ErrorKind() == EScriptThrow::RangeError) code = DUK_ERR_RANGE_ERROR;
  duk_push_error_object(ctx, code, "%s", e.what());
  if (e.Code() != 0) {
    duk_push_number(ctx, static_cast<double>(static_cast<std::uint32_t>(e.Code())));
    duk_put_prop_string(ctx, -2, "hresult");
  }
  if (!e.Description().empty()) {
    TScriptEngine::PushString(ctx, Utf8ToUtf16(e.Description()));
    duk_put_prop_string(ctx, -2, "description");
  }
  if (e.ErrorKind() == EScriptThrow::Abort) {
    duk_push_true(ctx);
    duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("abort"));
  }
}

// The object's holder, or nullptr when the value is not a bound object.
std::shared_ptr<TScriptObject>* HolderAt(duk_context* ctx, duk_idx_t index) {
  if (!duk_is_object(ctx, index)) return nullptr;
  duk_get_prop_string(ctx, index, DUK_HIDDEN_SYMBOL("ref"));
  auto* h = static_cast<std::shared_ptr<TScriptObject>*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return h;
}

// Stores value through a by-reference argument, converted to the argument's type.
HRESULT WriteByRef(VARIANT& ref, const VARIANT& value) {
  if (!(ref.vt & VT_BYREF) || ref.byref == nullptr) return E_INVALIDARG;
  const VARTYPE base = ref.vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    TVariant copy;
    HRESULT hr = VariantCopyInd(&copy, &value);
    if (FAILED(hr)) return hr;
    VariantClear(ref.pvarVal);
    *ref.pvarVal = copy.Detach();
    return S_OK;
  }
  TVariant c;
  HRESULT hr = VariantChangeType(&c, &value, 0, base);
  if (FAILED(hr)) return hr;
  switch (base) {
    case VT_I1: *ref.pcVal = c.cVal; break;
    case VT_UI1: *ref.pbVal = c.bVal; break;
    case VT_I2: *ref.piVal = c.iVal; break;
    case VT_UI2: *ref.puiVal = c.uiVal; break;
    case VT_I4: *ref.plVal = c.lVal; break;
    case VT_UI4: *ref.pulVal = c.ulVal; break;
    case VT_INT: *ref.pintVal = c.intVal; break;
    case VT_UINT: *ref.puintVal = c.uintVal; break;
    case VT_I8: *ref.pllVal = c.llVal; break;
    case VT_UI8: *ref.pullVal = c.ullVal; break;
    case VT_R4: *ref.pfltVal = c.fltVal; break;
    case VT_R8: *ref.pdblVal = c.dblVal; break;
    case VT_BOOL: *ref.pboolVal = c.boolVal; break;
    case VT_ERROR: *ref.pscode = c.scode; break;
    case VT_BSTR: {
      VARIANT raw = c.Detach();
      SysFreeString(*ref.pbstrVal);
      *ref.pbstrVal = raw.bstrVal;
      break;
    }
    case VT_DISPATCH: {
      VARIANT raw = c.Detach();
      if (*ref.ppdispVal) (*ref.ppdispVal)->Release();
      *ref.ppdispVal = raw.pdispVal;
      break;
    }
    case VT_UNKNOWN: {
      VARIANT raw = c.Detach();
      if (*ref.ppunkVal) (*ref.ppunkVal)->Release();
      *ref.ppunkVal = raw.punkVal;
      break;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

bool IsIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
    if (!alpha && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The first "(FILE:N)" of a stack text, else "(line N)" of a syntax error.
int LineFromStack(const std::string& stack, const std::string& file) {
  auto number = [&](std::size_t pos) {
    int n = 0;
    bool any = false;
    while (pos < stack.size() && stack[pos] >= '0' && stack[pos] <= '9' && n < 100000000) {
      n = n * 10 + (stack[pos++] - '0');
      any = true;
    }
    return any ? n : 0;
  };
  const std::string key = "(" + file + ":";
  if (auto p = stack.find(key); p != std::string::npos) {
    if (int n = number(p + key.size())) return n;
  }
  if (auto p = stack.find("(line "); p != std::string::npos) return number(p + 6);
  return 0;
}

}  // namespace

std::string HResultHex(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

std::string FailureText(const std::string& description, HRESULT code) {
  if (description.empty()) return Cp949ToUtf8(HResultText(code));
  const std::string suffix = " (" + HResultHex(code) + ")";
  if (description.ends_with(suffix)) return description;
  return description + suffix;
}

std::string Utf16ToCesu8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Cesu8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  auto cont = [&](std::size_t k) {
    return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
  };
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += c;
      ++i;
    } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
      out += static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
    } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      out += static_cast<char16_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
      i += 3;
    } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      // Plain UTF-8 beyond the first plane: a surrogate pair.
      std::uint32_t cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                         ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      } else {
        out += u'\xFFFD';
      }
      i += 4;
    } else {
      out += u'\xFFFD';
      ++i;
    }
  }
  return out;
}

TScriptEngine::TScriptEngine(std::string fileName) : fileName_(std::move(fileName)) {
  ctx_ = duk_create_heap(nullptr, nullptr, nullptr, this, FatalHandler);
  if (ctx_ == nullptr) throw std::runtime_error("the script engine cannot start");
  duk_push_global_stash(ctx_);
  duk_push_string(ctx_, "pagehost");
  if (duk_pcompile_string_filename(ctx_, DUK_COMPILE_EVAL, kBindObject) != 0 || duk_pcall(ctx_, 0) != 0) {
    duk_destroy_heap(ctx_);
    throw std::runtime_error("the script engine cannot start: its object binding does not compile");
  }
  duk_put_prop_string(ctx_, -2, kBindObjectKey);
  duk_push_bare_object(ctx_);
  duk_put_prop_string(ctx_, -2, kTypesKey);
  duk_push_c_function(ctx_, FinalizerTrampoline, 1);
  duk_put_prop_string(ctx_, -2, kFinalizerKey);
  duk_pop(ctx_);
}

TScriptEngine::~TScriptEngine() {
  ReleaseAll();
  duk_destroy_heap(ctx_);
  for (void* h : holders_) delete static_cast<std::shared_ptr<TScriptObject>*>(h);
}

std::u16string TScriptEngine::StringAt(duk_context* ctx, int index) {
  // A missing argument reads as undefined does; Duktape would throw for the index.
  if (!duk_is_valid_index(ctx, index)) return u"undefined";
  duk_size_t len = 0;
  const char* s = duk_safe_to_lstring(ctx, index, &len);
  return Cesu8ToUtf16(std::string_view(s ? s : "", s ? len : 0));
}

std::string TScriptEngine::Utf8At(duk_context* ctx, int index) {
  return Utf16ToUtf8(StringAt(ctx, index));
}

void TScriptEngine::PushString(duk_context* ctx, std::u16string_view text) {
  const std::string c = Utf16ToCesu8(text);
  duk_push_lstring(ctx, c.data(), c.size());
}

void TScriptEngine::StopIfAborted() const {
  if (ShouldAbort && ShouldAbort()) throw EScriptThrow(EScriptThrow::Abort, "the page stopped");
}

template <class Body>
int TScriptEngine::Guarded(Body&& body) {
  try {
    return body();
  } catch (const EScriptThrow& e) {
    PushThrow(ctx_, e);
  } catch (const std::exception& e) {
    PushThrow(ctx_, EScriptThrow(EScriptThrow::Error, e.what()));
  } catch (...) {
    PushThrow(ctx_, EScriptThrow(EScriptThrow::Error, "unknown failure"));
  }
  return -1;
}

int TScriptEngine::CallNative(std::size_t index) {
  return Guarded([&] {
    StopIfAborted();
    const int r = natives_.at(index)(ctx_);
    StopIfAborted();
    return r;
  });
}

int TScriptEngine::Finalize() {
  duk_get_prop_string(ctx_, 0, DUK_HIDDEN_SYMBOL("ref"));
  void* h = duk_get_pointer(ctx_, -1);
  duk_pop(ctx_);
  if (h != nullptr && holders_.erase(h) > 0) delete static_cast<std::shared_ptr<TScriptObject>*>(h);
  duk_push_pointer(ctx_, nullptr);
  duk_put_prop_string(ctx_, 0, DUK_HIDDEN_SYMBOL("ref"));
  return 0;
}

void TScriptEngine::UnknownMember() {
  // Called with the target and the name; leaves the error on the stack for the trampoline.
  std::shared_ptr<TScriptObject>* holder = HolderAt(ctx_, 0);
  const std::string object = holder && *holder ? (*holder)->Name : "object";
  const std::string name = Utf8At(ctx_, 1);
  PushThrow(ctx_, EScriptThrow(EScriptThrow::TypeError,
                               object + "." + name + ": " + object + " has no member '" + name + "'",
                               DISP_E_UNKNOWNNAME));
}

int TScriptEngine::InvokeMember(int mode) {
  return Guarded([&] {
    duk_push_this(ctx_);
    std::shared_ptr<TScriptObject>* holder = HolderAt(ctx_, -1);
    duk_pop(ctx_);
    duk_push_current_function(ctx_);
    duk_get_prop_string(ctx_, -1, DUK_HIDDEN_SYMBOL("id"));
    const DISPID id = static_cast<DISPID>(duk_get_int(ctx_, -1));
    duk_pop(ctx_);
    duk_get_prop_string(ctx_, -1, DUK_HIDDEN_SYMBOL("putref"));
    const bool hasPutRef = duk_get_boolean(ctx_, -1);
    duk_pop(ctx_);
    duk_get_prop_string(ctx_, -1, DUK_HIDDEN_SYMBOL("name"));
    const std::string member = duk_get_string(ctx_, -1) ? duk_get_string(ctx_, -1) : "";
    duk_pop_2(ctx_);
    if (holder == nullptr || !*holder)
      throw EScriptThrow(EScriptThrow::TypeError, member + " called on something that is not a control");
    TScriptObject& object = **holder;
    const std::string what = object.Name + "." + member;
    if (object.Released || !object.Dispatch)
      throw EScriptThrow(EScriptThrow::Error, what + ": " + object.Name + " has been released");

    const int n = mode == kMethod ? duk_get_top(ctx_) : mode == kPut ? 1 : 0;
    std::vector<TVariant> args(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ToVariant(i, &args[static_cast<std::size_t>(n - 1 - i)]);
    WORD flags = mode == kGet ? DISPATCH_PROPERTYGET : mode == kMethod ? DISPATCH_METHOD : DISPATCH_PROPERTYPUT;
    if (mode == kPut && hasPutRef && (args[0].vt == VT_DISPATCH || args[0].vt == VT_UNKNOWN))
      flags = DISPATCH_PROPERTYPUTREF;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.empty() ? nullptr : static_cast<VARIANT*>(args.data()),
                      mode == kPut ? &named : nullptr, static_cast<UINT>(n),
                      mode == kPut ? 1u : 0u};
    TVariant result;
    EXCEPINFO info{};
    UINT argErr = 0;
    // Keep the object alive through the call: a handler may release it meanwhile.
    ComPtr<IDispatch> target = object.Dispatch;
    HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                mode == kPut ? nullptr : &result, &info, &argErr);
    if (FAILED(hr)) {
      if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
      HRESULT code = hr;
      std::string description;
      if (hr == DISP_E_EXCEPTION) {
        if (info.scode != 0) code = info.scode;
        description = info.bstrDescription ? BstrToUtf8(info.bstrDescription) : "";
      }
      ClearExcepInfo(&info);
      const std::string text = FailureText(description, code);
      throw EScriptThrow(EScriptThrow::Error, what + ": " + text, code, description);
    }
    ClearExcepInfo(&info);
    StopIfAborted();
    if (mode == kPut) return 0;
    PushVariant(result);
    return 1;
  });
}

void TScriptEngine::PushObject(std::shared_ptr<TScriptObject> object) {
  const duk_idx_t obj = duk_push_object(ctx_);
  auto* holder = new std::shared_ptr<TScriptObject>(object);
  holders_.insert(holder);
  duk_push_pointer(ctx_, holder);
  duk_put_prop_string(ctx_, obj, DUK_HIDDEN_SYMBOL("ref"));
  duk_push_global_stash(ctx_);
  duk_get_prop_string(ctx_, -1, kFinalizerKey);
  duk_set_finalizer(ctx_, obj);
  duk_pop(ctx_);
  if (objects_.size() > 64 && objects_.size() > 2 * holders_.size()) {
    std::erase_if(objects_, [](const std::weak_ptr<TScriptObject>& w) { return w.expired(); });
  }
  objects_.push_back(object);

  PushBinding(object->Dispatch.Get());
  duk_get_prop_string(ctx_, -1, "proto");
  duk_set_prototype(ctx_, obj);
  duk_get_prop_string(ctx_, -1, "wrap");
  duk_dup(ctx_, obj);
  // Protected: C++ frames may be below. Short of memory the object stays as it is.
  if (!duk_is_function(ctx_, -2)) duk_pop_2(ctx_);
  else if (duk_pcall(ctx_, 1) == 0) duk_replace(ctx_, obj);
  else duk_pop(ctx_);
  duk_pop(ctx_);  // the binding
}

void TScriptEngine::PushBinding(IDispatch* disp) {
  UINT count = 0;
  ComPtr<ITypeInfo> info;
  const TypeDescription* type = nullptr;
  if (disp && SUCCEEDED(disp->GetTypeInfoCount(&count)) && count > 0 &&
      SUCCEEDED(disp->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())) && info)
    type = info->GetDescription();
  // A type is known by its GUID; one without (or an object without type information) has a
  // binding of its own.
  const std::string key = type && type->guid != GUID_NULL ? GuidToString(type->guid) : std::string();
  duk_push_global_stash(ctx_);
  duk_get_prop_string(ctx_, -1, kTypesKey);
  duk_remove(ctx_, -2);
  if (!key.empty() && duk_get_prop_lstring(ctx_, -1, key.data(), key.size())) {
    duk_remove(ctx_, -2);
    return;
  }
  duk_pop(ctx_);
  const duk_idx_t binding = duk_push_bare_object(ctx_);
  const duk_idx_t proto = duk_push_object(ctx_);
  // The names for the proxy, lower case to the member's own name.
  const duk_idx_t names = duk_push_bare_object(ctx_);
  if (type) DefineMembers(*type, proto, names);
  duk_push_global_stash(ctx_);
  duk_get_prop_string(ctx_, -1, kBindObjectKey);
  duk_remove(ctx_, -2);
  duk_dup(ctx_, names);
  duk_push_c_function(ctx_, UnknownMemberTrampoline, 2);
  // Protected: C++ frames may be below. Short of memory the objects stay without their
  // proxies, and the binding is not kept.
  const bool bound = duk_pcall(ctx_, 2) == 0;
  if (!bound) {
    duk_pop(ctx_);
    duk_push_undefined(ctx_);
  }
  duk_put_prop_string(ctx_, binding, "wrap");
  duk_pop(ctx_);  // names
  duk_put_prop_string(ctx_, binding, "proto");
  if (bound && !key.empty()) {
    duk_dup(ctx_, binding);
    duk_put_prop_lstring(ctx_, -3, key.data(), key.size());
  }
  duk_remove(ctx_, -2);  // the bindings
}

void TScriptEngine::DefineMembers(const TypeDescription& type, int obj, int names) {
  struct Member {
    DISPID id = 0;
    bool method = false, putRef = false;
  };
  std::vector<std::string> order;
  std::map<std::string, Member> members;
  for (const FuncDescription& f : type.funcs) {
    auto [it, fresh] = members.try_emplace(f.name);
    if (fresh) {
      order.push_back(f.name);
      it->second.id = f.id;
      it->second.method = f.invkind == DISPATCH_METHOD;
    }
    if (f.invkind == DISPATCH_PROPERTYPUTREF) it->second.putRef = true;
  }
  auto pushMember = [&](const std::string& name, const Member& m, int mode) {
    duk_push_c_function(ctx_, MemberTrampoline, mode == kMethod ? DUK_VARARGS : mode == kPut ? 1 : 0);
    duk_set_magic(ctx_, -1, mode);
    duk_push_int(ctx_, m.id);
    duk_put_prop_string(ctx_, -2, DUK_HIDDEN_SYMBOL("id"));
    duk_push_boolean(ctx_, m.putRef);
    duk_put_prop_string(ctx_, -2, DUK_HIDDEN_SYMBOL("putref"));
    duk_push_lstring(ctx_, name.data(), name.size());
    duk_put_prop_string(ctx_, -2, DUK_HIDDEN_SYMBOL("name"));
  };
  for (const std::string& name : order) {
    const Member& m = members[name];
    const std::string lower = AsciiLowerText(name);
    duk_push_lstring(ctx_, name.data(), name.size());
    duk_put_prop_lstring(ctx_, names, lower.data(), lower.size());
    if (m.method) {
      pushMember(name, m, kMethod);
      duk_put_prop_lstring(ctx_, obj, name.data(), name.size());
    } else {
      duk_push_lstring(ctx_, name.data(), name.size());
      pushMember(name, m, kGet);
      pushMember(name, m, kPut);
      duk_def_prop(ctx_, obj, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER |
                                  DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE);
    }
  }
}

void TScriptEngine::PushVariant(const VARIANT& v) {
  TVariant direct;
  const VARIANT* p = &v;
  if (v.vt & VT_BYREF) {
    if (FAILED(VariantCopyInd(&direct, &v))) {
      duk_push_undefined(ctx_);
      return;
    }
    p = &direct;
  }
  switch (p->vt) {
    case VT_NULL: duk_push_null(ctx_); return;
    case VT_BOOL: duk_push_boolean(ctx_, p->boolVal != 0); return;
    case VT_BSTR: PushString(ctx_, BstrView(p->bstrVal)); return;
    case VT_ERROR:
      if (p->scode == DISP_E_PARAMNOTFOUND) duk_push_undefined(ctx_);
      else duk_push_number(ctx_, static_cast<double>(static_cast<std::uint32_t>(p->scode)));
      return;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      ComPtr<IDispatch> d;
      if (p->vt == VT_DISPATCH) d = p->pdispVal;
      else if (p->punkVal) p->punkVal->QueryInterface(IID_IDispatch, d.PutVoid());
      if (!d) {
        duk_push_null(ctx_);
        return;
      }
      auto o = std::make_shared<TScriptObject>();
      o->Dispatch = d;
      o->Name = "object";
      PushObject(std::move(o));
      return;
    }
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8: {
      TVariant d;
      if (SUCCEEDED(VariantChangeType(&d, p, 0, VT_R8))) duk_push_number(ctx_, d.dblVal);
      else duk_push_undefined(ctx_);
      return;
    }
    default: duk_push_undefined(ctx_); return;
  }
}

void TScriptEngine::ToVariant(int index, VARIANT* out) {
  VariantClear(out);
  switch (duk_get_type(ctx_, index)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED: return;
    case DUK_TYPE_NULL: out->vt = VT_NULL; return;
    case DUK_TYPE_BOOLEAN:
      out->vt = VT_BOOL;
      out->boolVal = duk_get_boolean(ctx_, index) ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case DUK_TYPE_NUMBER: {
      const double d = duk_get_number(ctx_, index);
      if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<LONG>::min() &&
          d <= std::numeric_limits<LONG>::max() && !(d == 0 && std::signbit(d))) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(d);
      } else {
        out->vt = VT_R8;
        out->dblVal = d;
      }
      return;
    }
    case DUK_TYPE_STRING: {
      duk_size_t len = 0;
      const char* s = duk_get_lstring(ctx_, index, &len);
      const std::u16string u = Cesu8ToUtf16(std::string_view(s, len));
      out->vt = VT_BSTR;
      out->bstrVal = BstrFromUtf16(u);
      return;
    }
    case DUK_TYPE_OBJECT: {
      if (std::shared_ptr<TScriptObject>* h = HolderAt(ctx_, index); h && *h) {
        if ((*h)->Released || !(*h)->Dispatch)
          throw EScriptThrow(EScriptThrow::Error, (*h)->Name + " has been released");
        out->vt = VT_DISPATCH;
        out->pdispVal = (*h)->Dispatch.Get();
        out->pdispVal->AddRef();
        return;
      }
      break;
    }
    default: break;
  }
  throw EScriptThrow(EScriptThrow::TypeError, "a value of this kind cannot be passed to a control");
}

std::shared_ptr<TScriptObject> TScriptEngine::DefineObject(const std::string& name,
                                                           ComPtr<IDispatch> object) {
  auto o = std::make_shared<TScriptObject>();
  o->Dispatch = std::move(object);
  o->Name = name;
  PushObject(o);
  duk_put_global_lstring(ctx_, name.data(), name.size());
  return o;
}

void TScriptEngine::DefineNative(const std::string& objectName, const std::string& name, Native fn) {
  if (natives_.size() >= 0x7FFF) throw std::logic_error("too many native functions");
  natives_.push_back(std::move(fn));
  if (!duk_get_global_lstring(ctx_, objectName.data(), objectName.size())) {
    duk_pop(ctx_);
    duk_push_object(ctx_);
    duk_dup_top(ctx_);
    duk_put_global_lstring(ctx_, objectName.data(), objectName.size());
  }
  duk_push_c_function(ctx_, NativeTrampoline, DUK_VARARGS);
  duk_set_magic(ctx_, -1, static_cast<duk_int_t>(natives_.size() - 1));
  duk_put_prop_lstring(ctx_, -2, name.data(), name.size());
  duk_pop(ctx_);
}

std::optional<TScriptError> TScriptEngine::TakeError(int fallbackLine, const std::string& file) {
  TScriptError e;
  e.Line = fallbackLine;
  if (duk_is_object(ctx_, -1)) {
    duk_get_prop_string(ctx_, -1, DUK_HIDDEN_SYMBOL("abort"));
    e.Aborted = duk_get_boolean(ctx_, -1);
    duk_pop(ctx_);
    if (duk_is_error(ctx_, -1)) {
      // A script may give its error a "stack" getter that throws: read it protected.
      duk_dup(ctx_, -1);
      duk_safe_call(ctx_, ReadStack, nullptr, 1, 1);
      if (duk_is_string(ctx_, -1)) {
        if (int line = LineFromStack(duk_get_string(ctx_, -1), file.empty() ? fileName_ : file)) e.Line = line;
      }
      duk_pop(ctx_);
    }
  }
  e.Message = Utf8At(ctx_, -1);
  duk_pop(ctx_);
  return e;
}

std::optional<TScriptError> TScriptEngine::Run(std::string_view code, int line, const std::string& fileName) {
  std::string source(static_cast<std::size_t>(line > 1 ? line - 1 : 0), '\n');
  source += Utf16ToCesu8(Utf8ToUtf16(code));
  const std::string& file = fileName.empty() ? fileName_ : fileName;
  duk_push_lstring(ctx_, file.data(), file.size());
  if (duk_pcompile_lstring_filename(ctx_, 0, source.data(), source.size()) != 0) return TakeError(line, file);
  if (duk_pcall(ctx_, 0) != 0) return TakeError(line, file);
  duk_pop(ctx_);
  return std::nullopt;
}

std::optional<TScriptError> TScriptEngine::CompileHandler(std::string_view code,
                                                          const std::vector<std::string>& args,
                                                          int line, int* handler) {
  std::string list;
  for (const std::string& a : args) {
    if (!IsIdentifier(a)) return TScriptError{"bad event argument name '" + a + "'", line, false};
    if (!list.empty()) list += ", ";
    list += a;
  }
  // The inner function keeps `return` in a handler from skipping the write-back; the
  // arguments stay visible to it as the outer function's parameters.
  std::string source(static_cast<std::size_t>(line > 1 ? line - 1 : 0), '\n');
  source += "(function (" + list + ") { (function () {" + Utf16ToCesu8(Utf8ToUtf16(code)) +
            "\n}).call(this); return [" + list + "]; })";
  duk_push_lstring(ctx_, fileName_.data(), fileName_.size());
  if (duk_pcompile_lstring_filename(ctx_, 0, source.data(), source.size()) != 0) return TakeError(line);
  if (duk_pcall(ctx_, 0) != 0) return TakeError(line);
  duk_push_global_stash(ctx_);
  duk_dup(ctx_, -2);
  duk_put_prop_index(ctx_, -2, static_cast<duk_uarridx_t>(handlers_));
  duk_pop_2(ctx_);
  *handler = handlers_++;
  return std::nullopt;
}

std::optional<TScriptError> TScriptEngine::CallHandler(int handler, std::span<VARIANT* const> args) {
  duk_push_global_stash(ctx_);
  duk_get_prop_index(ctx_, -1, static_cast<duk_uarridx_t>(handler));
  duk_remove(ctx_, -2);
  for (VARIANT* a : args) PushVariant(*a);
  if (duk_pcall(ctx_, static_cast<duk_idx_t>(args.size())) != 0) return TakeError(0);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!(args[i]->vt & VT_BYREF)) continue;
    duk_get_prop_index(ctx_, -1, static_cast<duk_uarridx_t>(i));
    try {
      TVariant v;
      ToVariant(-1, &v);
      WriteByRef(*args[i], v);
    } catch (const EScriptThrow&) {
      // A value with no VARIANT form leaves the argument as the control gave it.
    }
    duk_pop(ctx_);
  }
  duk_pop(ctx_);
  return std::nullopt;
}

void TScriptEngine::ReleaseAll() {
  for (auto& w : objects_) {
    if (auto o = w.lock()) {
      o->Released = true;
      o->Dispatch.Reset();
    }
  }
  objects_.clear();
}

void TScriptEngine::ReleaseObject(IUnknown* identity) {
  for (auto& w : objects_) {
    auto o = w.lock();
    if (!o || !o->Dispatch) continue;
    ComPtr<IUnknown> unknown;
    if (SUCCEEDED(o->Dispatch.As(IID_IUnknown, unknown)) && unknown.Get() == identity) {
      o->Released = true;
      o->Dispatch.Reset();
    }
  }
}
