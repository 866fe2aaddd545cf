// The IDL reader: what a control's type library says, and the errors with their lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"

namespace {

// Reads the sample IDL from the source tree named by BADUK_SOURCE_DIR. If the file cannot be
// opened, nothing is streamed and the result is empty, so a missing file shows up as the reader's
// "expected 'library', found end of text" error rather than as a file error.
std::string SampleIdl() {
  std::ifstream in(std::string(BADUK_SOURCE_DIR) + "/platform/com/testdata/sample.idl");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Checks the library attributes, then each kind of type the reader produces. The types come out in
// the order the four ASSERTed names give, and later tests rely on exactly four, such as
// GetTypeInfo(4) failing.
TEST(IdlReader, ReadsALibraryOfAControl) {
  LibraryDescription lib = ParseIdl(SampleIdl());
  EXPECT_EQ(lib.name, "comsample");
  EXPECT_EQ(GuidToString(lib.libid), "{5A1B7C10-0D2E-4F3A-9B4C-1D2E3F405060}");
  EXPECT_EQ(lib.majorVersion, 1);
  EXPECT_EQ(lib.minorVersion, 0);
  EXPECT_EQ(lib.lcid, 0x409u);
  EXPECT_EQ(lib.helpString, "comsample Library");
  EXPECT_EQ(lib.flags, LIBFLAG_FCONTROL);
  // ASSERT rather than EXPECT, because the indexes below read types[0] to types[3] and must not
  // run past a shorter vector.
  ASSERT_EQ(lib.types.size(), 4u);
  EXPECT_EQ(lib.types[0].name, "ISample");
  EXPECT_EQ(lib.types[1].name, "ISampleEvents");
  EXPECT_EQ(lib.types[2].name, "Sample");
  EXPECT_EQ(lib.types[3].name, "TxActiveFormBorderStyle");

  // A dual interface is expected to carry both the dual flag and the dispatchable flag, not only
  // the one its IDL attribute names.
  const TypeDescription& dual = lib.types[0];
  EXPECT_EQ(dual.kind, TypeKind::Interface);
  EXPECT_TRUE(dual.flags & TYPEFLAG_FDUAL);
  EXPECT_TRUE(dual.flags & TYPEFLAG_FDISPATCHABLE);
  EXPECT_EQ(dual.helpString, "Dispatch interface for Sample Control");

  // Members: id, kind, flags, result type and parameter kinds.
  struct Member {
    MEMBERID id;
    WORD kind;
    const char* name;
    bool hidden;
    VARTYPE result;
    // Counts only the arguments a caller passes, so a getter whose value comes back through a
    // retval parameter has 0 here.
    unsigned args;
  } members[] = {
      {1, DISPATCH_PROPERTYGET, "Visible", true, VT_BOOL, 0},
      {1, DISPATCH_PROPERTYPUT, "Visible", true, VT_VOID, 1},
      {4, DISPATCH_PROPERTYGET, "AxBorderStyle", false, VT_I4, 0},
      {-518, DISPATCH_PROPERTYGET, "Caption", false, VT_BSTR, 0},  // written 0xFFFFFDFA
      {-501, DISPATCH_PROPERTYGET, "Color", false, VT_UI4, 0},
      {-512, DISPATCH_PROPERTYGET, "Font", false, VT_DISPATCH, 0},
      {-512, DISPATCH_PROPERTYPUTREF, "Font", false, VT_VOID, 1},
      {9, DISPATCH_PROPERTYGET, "Active", true, VT_BOOL, 0},
      {14, DISPATCH_PROPERTYPUT, "Cursor", false, VT_VOID, 1},
      {15, DISPATCH_METHOD, "Add", false, VT_I4, 2},
      {17, DISPATCH_METHOD, "Swap", false, VT_VOID, 2},
  };
  // Each failure is streamed with the member's name, so a bad row can be told apart from the
  // others in the loop.
  for (const Member& m : members) {
    const FuncDescription* f = dual.FindFunc(m.id, m.kind);
    // ASSERT stops this test before f is dereferenced when the lookup fails.
    ASSERT_NE(f, nullptr) << m.name;
    EXPECT_EQ(f->name, m.name);
    EXPECT_EQ((f->flags & FUNCFLAG_FHIDDEN) != 0, m.hidden) << m.name;
    EXPECT_EQ(f->result.vt, m.result) << m.name;
    EXPECT_EQ(f->argCount, m.args) << m.name;
  }
  // The Visible getter shows the split between params and argCount: params holds its single [out,
  // retval] "Value", while argCount stays 0, and retvalIndex 0 points at that parameter.
  const FuncDescription* get = dual.FindFunc(1, DISPATCH_PROPERTYGET);
  ASSERT_EQ(get->params.size(), 1u);
  EXPECT_EQ(get->params[0].name, "Value");
  EXPECT_EQ(get->params[0].flags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
  EXPECT_EQ(get->retvalIndex, 0);
  // A VARIANT* parameter reads as vt VT_VARIANT with byRef set. The pointer goes into byRef, not
  // into the VARTYPE.
  const FuncDescription* swap = dual.FindFunc(17, DISPATCH_METHOD);
  EXPECT_EQ(swap->params[0].type.vt, VT_VARIANT);
  EXPECT_TRUE(swap->params[0].type.byRef);
  EXPECT_EQ(swap->params[0].flags, PARAMFLAG_FIN);
  // Id 18 is not in the table above. requiredCount 1 against argCount 2 means a caller may leave
  // out the second argument.
  const FuncDescription* describe = dual.FindFunc(18, DISPATCH_METHOD);
  EXPECT_EQ(describe->requiredCount, 1u);
  EXPECT_EQ(describe->argCount, 2u);
  // The table gives this getter VT_I4 as its result, yet the result still keeps the enumeration's
  // name, so an enum result is an I4 that remembers its type.
  EXPECT_EQ(dual.FindFunc(4, DISPATCH_PROPERTYGET)->result.name, "TxActiveFormBorderStyle");

  // Event methods return void even in a dispinterface. OnKeyPress takes a short by reference,
  // marked both in and out.
  const TypeDescription& events = lib.types[1];
  EXPECT_EQ(events.kind, TypeKind::DispInterface);
  const FuncDescription* key = events.FindFunc(11, DISPATCH_METHOD);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->name, "OnKeyPress");
  EXPECT_EQ(key->result.vt, VT_VOID);
  ASSERT_EQ(key->params.size(), 1u);
  EXPECT_EQ(key->params[0].flags, PARAMFLAG_FIN | PARAMFLAG_FOUT);
  EXPECT_EQ(key->params[0].type.vt, VT_I2);
  EXPECT_TRUE(key->params[0].type.byRef);
  EXPECT_EQ(events.FindFunc(1, DISPATCH_METHOD)->argCount, 0u);

  // FindInterface compares flags for equality, so the default interface (FDEFAULT alone) and the
  // default source (FDEFAULT | FSOURCE) are found separately.
  const TypeDescription& coclass = lib.types[2];
  EXPECT_EQ(coclass.kind, TypeKind::CoClass);
  EXPECT_TRUE(coclass.flags & TYPEFLAG_FCANCREATE);
  EXPECT_TRUE(coclass.flags & TYPEFLAG_FCONTROL);
  const ImplementedInterface* def = coclass.FindInterface(IMPLTYPEFLAG_FDEFAULT);
  const ImplementedInterface* src = coclass.FindInterface(IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  ASSERT_TRUE(def && src);
  EXPECT_EQ(def->iid, dual.guid);
  EXPECT_EQ(src->iid, events.guid);

  // The enumeration's members come out in declaration order, with their numeric values, afbRaised
  // being the fourth at 3.
  const TypeDescription& e = lib.types[3];
  ASSERT_EQ(e.values.size(), 4u);
  EXPECT_EQ(e.values[3].name, "afbRaised");
  EXPECT_EQ(e.values[3].value, 3);
}

// The IDL is given inline here. Line breaks do not matter to these checks, only the attributes and
// declarations.
TEST(IdlReader, TypedefEnumsNumberOnAndDispinterfacePropertiesReadAsAccessors) {
  LibraryDescription lib = ParseIdl(R"(
    [uuid(11111111-2222-3333-4444-555555555555), version(2.1)]
    library L {
      typedef [uuid(11111111-2222-3333-4444-555555555556)] enum tagE { a = -2, b, c = 10, d } E;
      [uuid(11111111-2222-3333-4444-555555555557)]
      dispinterface D {
        properties:
          [id(3)] long Count;
          [id(4), readonly] E Kind;
        methods:
          [id(5)] HRESULT Go([in] unsigned char x, [in] tagE y);
      };
    };)");
  // version(2.1) splits at the dot into major 2 and minor 1.
  EXPECT_EQ(lib.majorVersion, 2);
  EXPECT_EQ(lib.minorVersion, 1);
  // The typedef'd enum is found under its typedef name E, not its tag tagE, though parameters may
  // still name it by the tag.
  const TypeDescription* e = lib.FindType("e");  // names ignore case
  ASSERT_NE(e, nullptr);
  std::vector<LONG> values;
  for (const EnumValue& v : e->values) values.push_back(v.value);
  // A member without "= value" takes the previous value plus one: after a = -2 comes b = -1, and
  // after c = 10 comes d = 11.
  EXPECT_EQ(values, (std::vector<LONG>{-2, -1, 10, 11}));
  const TypeDescription* d = lib.FindType("D");
  ASSERT_NE(d, nullptr);
  // Dispinterface properties become accessor functions at the property's id. Count gets both a get
  // and a put, while readonly Kind gets only a get.
  EXPECT_NE(d->FindFunc(3, DISPATCH_PROPERTYGET), nullptr);
  EXPECT_NE(d->FindFunc(3, DISPATCH_PROPERTYPUT), nullptr);
  EXPECT_NE(d->FindFunc(4, DISPATCH_PROPERTYGET), nullptr);
  EXPECT_EQ(d->FindFunc(4, DISPATCH_PROPERTYPUT), nullptr);
  const FuncDescription* go = d->FindFunc(5, DISPATCH_METHOD);
  EXPECT_EQ(go->result.vt, VT_ERROR);  // an HRESULT in a dispinterface is a plain value
  // unsigned char maps to VT_UI1, and a parameter typed by the enum tag maps to VT_I4.
  EXPECT_EQ(go->params[0].type.vt, VT_UI1);
  EXPECT_EQ(go->params[1].type.vt, VT_I4);
}

const char* kHead = "[uuid(11111111-2222-3333-4444-555555555555)]\nlibrary L {\n";
const char* kIface = "[uuid(11111111-2222-3333-4444-555555555557), dual]\ninterface I : IDispatch {\n";

TEST(IdlReader, RejectsWithTheLineAndReason) {
  struct Row {
    std::string text;
    int line;
    const char* message;
  } rows[] = {
      {"", 1, "expected 'library', found end of text"},
      {"library L {};", 1, "the library needs a uuid"},
      {"[uuid(nonsense)] library L {};", 1, "bad uuid 'nonsense'"},
      {"[uuid(11111111-2222-3333-4444-555555555555), version(1.x)] library L {};", 1, "bad version"},
      {"[uuid(11111111-2222-3333-4444-555555555555), shiny] library L {};", 1,
       "attribute 'shiny' not allowed on a library"},
      {std::string(kHead) + "importlib(\"other.tlb\");\n};", 3, "unknown type library 'other.tlb'"},
      {std::string(kHead) + kIface + "[id(1)] long Get();\n};};", 5, "member 'Get' must return HRESULT"},
      {std::string(kHead) + kIface + "[propget] HRESULT X([out, retval] long* v);\n};};", 5,
       "member 'X' needs an id"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A();\n[id(1)] HRESULT B();\n};};", 6,
       "id 1 of 'B' already used by 'A'"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A();\n[id(2)] HRESULT a();\n};};", 6,
       "'a' declared twice in 'I'"},
      {std::string(kHead) + kIface +
           "[propget, id(1)] HRESULT P([out, retval] long* v);\n[propput, id(2)] HRESULT P([in] long v);\n};};",
       6, "accessors of 'P' have different ids"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A([out] long v);\n};};", 5,
       "[out] parameter of 'A' must be a pointer"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A([out, retval] long* v, [in] long w);\n};};", 5,
       "[retval] must be the last parameter of 'A'"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A([in, optional] VARIANT v, [in] long w);\n};};", 5,
       "optional parameters of 'A' must come last"},
      {std::string(kHead) + kIface + "[propget, id(1)] HRESULT A();\n};};", 5,
       "property get 'A' gives no value"},
      {std::string(kHead) + kIface + "[propput, id(1)] HRESULT A();\n};};", 5,
       "property put 'A' takes its value as the last [in] parameter"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A([in] Widget w);\n};};", 5, "unknown type 'Widget'"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A([in] IDispatch w);\n};};", 5,
       "interface type 'IDispatch' needs '*'"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A([in] long** w);\n};};", 5, "too many '*' after 'long'"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A([in] OLE_COLOR c);\n};};", 5,
       "'OLE_COLOR' needs importlib(\"stdole2.tlb\")"},
      {std::string(kHead) + kIface + "[id(1)] HRESULT A(long a\n};};", 6, "expected ',', found '}'"},
      {std::string(kHead) + kIface + "[id(99999999999)] HRESULT A();\n};};", 5, "outside 32 bits"},
      {std::string(kHead) + kIface + "/* never closed\n};};", 5, "comment without its end"},
      {std::string(kHead) + kIface + "[id(1), helpstring(\"open\n)] HRESULT A();};};", 5,
       "string without its end"},
      {std::string(kHead) + "[uuid(11111111-2222-3333-4444-555555555557)]\ninterface I : IFoo {};\n};", 4,
       "base interface must be IDispatch or IUnknown, not 'IFoo'"},
      {std::string(kHead) + "[uuid(11111111-2222-3333-4444-555555555555)]\ncoclass C { interface I; };\n};", 4,
       "uuid of 'C' is the library's"},
      {std::string(kHead) + "[uuid(11111111-2222-3333-4444-555555555556)]\ncoclass C {\ninterface Nope;\n};\n};", 5,
       "unknown interface 'Nope'"},
      {std::string(kHead) + "enum E { a, b };\nenum F { b };\n};", 4, "enumeration value 'b' declared twice"},
      {std::string(kHead) + "enum E { a };\nenum E { c };\n};", 4, "'E' declared twice"},
      {std::string(kHead) + "interface Later;\n};", 3, "interface 'Later' declared but never defined"},
      {std::string(kHead) + "};\nextra", 4, "text after the library"},
      {std::string(kHead) + "@\n};", 3, "unexpected character '@'"},
  };
  // Each row must throw EIdlError. Any other exception escapes the try and fails the test through
  // gtest itself.
  for (const Row& r : rows) {
    try {
      ParseIdl(r.text);
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const EIdlError& e) {
      // The line that Line() reports must match the "line N: " prefix checked below.
      EXPECT_EQ(e.Line(), r.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos)
          << "message: " << e.what() << "\nwanted: " << r.message;
      // rfind at position 0 tests only for a prefix: the message must begin with "line N: ".
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(r.line) + ": ", 0), 0u) << e.what();
    }
  }
}

// Covers the COM wrapper: success builds an ITypeLib over the same four types, and failure reports
// the reader's message through the thread's error information.
TEST(TypeLib, LoadsFromTextAndReportsReaderErrors) {
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(LoadTypeLibFromText(SampleIdl(), lib.Put()), S_OK);
  EXPECT_EQ(lib->GetTypeInfoCount(), 4u);
  TBstr name, doc;
  // Index -1 asks for the library itself, not one of its types.
  ASSERT_EQ(lib->GetDocumentation(-1, name.Put(), doc.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(name.View(), u"comsample");
  EXPECT_EQ(doc.View(), u"comsample Library");
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(MakeGuid("5A1B7C12-0D2E-4F3A-9B4C-1D2E3F405060"), info.Put()), S_OK);
  EXPECT_EQ(info->GetDescription()->name, "ISampleEvents");
  // Index 4 is one past the last of the four types.
  EXPECT_EQ(lib->GetTypeInfo(4, info.Put()), TYPE_E_ELEMENTNOTFOUND);

  ComPtr<ITypeLib> bad;
  // On failure the out pointer stays null and the result is TYPE_E_INVDATAREAD, whatever the
  // reader's reason.
  EXPECT_EQ(LoadTypeLibFromText("library", bad.Put()), TYPE_E_INVDATAREAD);
  EXPECT_FALSE(bad);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
  TBstr description;
  error->GetDescription(description.Put());
  // The error description is the EIdlError text unchanged, line prefix included.
  EXPECT_EQ(description.ToCp949(), "line 1: expected a library name, found end of text");
}

}  // namespace
