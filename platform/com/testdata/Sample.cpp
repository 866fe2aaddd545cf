/*
 * Builds TSample's dispatch table on the first call and wires the object's COM interfaces. Each
 * row pairs a dispatch id and an invocation kind with a lambda that reads arguments from the call
 * and either writes a result or changes the object's fields. TTestObject's constructor passes this
 * table to TDispatchImpl, so the table is built before the first instance is finished.
 * QueryInterface adds ISupportErrorInfo on top of what TTestObject answers, and the destructor
 * detaches the connection points.
 */
#include "platform/com/testdata/Sample.h"

#include <stdexcept>

const TDispatcher<TSample>& TSample::Dispatcher() {
  using C = TDispatchCall;
  // A function-local static, so the table is built once and shared by every instance. Properties
  // use one id per name, with a GET row and a PUT row; the font accepts both PUT and PUTREF.
  static const TDispatcher<TSample> d(TypeInfoNamed("ISample"), kSampleProgId, {
      {1, DISPATCH_PROPERTYGET, [](TSample& s, C& c) { c.ReturnBool(s.visible); }},
      {1, DISPATCH_PROPERTYPUT, [](TSample& s, C& c) { s.visible = c.Bool(0); }},
      {4, DISPATCH_PROPERTYGET, [](TSample& s, C& c) { c.ReturnLong(s.borderStyle); }},
      {4, DISPATCH_PROPERTYPUT, [](TSample& s, C& c) { s.borderStyle = c.Long(0); }},
      {DISPID_CAPTION, DISPATCH_PROPERTYGET, [](TSample& s, C& c) { c.ReturnText(s.caption); }},
      {DISPID_CAPTION, DISPATCH_PROPERTYPUT, [](TSample& s, C& c) { s.caption = c.Text(0); }},
      {DISPID_BACKCOLOR, DISPATCH_PROPERTYGET, [](TSample& s, C& c) { c.ReturnColor(s.color); }},
      {DISPID_BACKCOLOR, DISPATCH_PROPERTYPUT, [](TSample& s, C& c) { s.color = c.Arg(0).ulVal; }},
      {DISPID_FONT, DISPATCH_PROPERTYGET, [](TSample& s, C& c) { c.ReturnDispatch(s.font.Get()); }},
      {DISPID_FONT, DISPATCH_PROPERTYPUT, [](TSample& s, C& c) { s.font = c.Dispatch(0); }},
      {DISPID_FONT, DISPATCH_PROPERTYPUTREF, [](TSample& s, C& c) { s.font = c.Dispatch(0); }},
      {9, DISPATCH_PROPERTYGET, [](TSample&, C& c) { c.ReturnBool(false); }},
      {14, DISPATCH_PROPERTYGET, [](TSample& s, C& c) { c.ReturnShort(s.cursor); }},
      {14, DISPATCH_PROPERTYPUT, [](TSample& s, C& c) { s.cursor = c.Short(0); }},
      {15, DISPATCH_METHOD, [](TSample&, C& c) { c.ReturnLong(c.Arg(0).lVal + c.Arg(1).lVal); }},
      {16, DISPATCH_METHOD,
       [](TSample&, C& c) {
         // A nonzero second argument raises an EOleSysError carrying that code, for example
         // ("bad", 5). A zero code raises a plain runtime_error that carries only the text.
         if (c.Arg(1).lVal != 0) throw EOleSysError(c.Text(0), c.Arg(1).lVal);
         throw std::runtime_error(c.Text(0));
       }},
      {17, DISPATCH_METHOD,
       [](TSample&, C& c) {
         // Swaps the two arguments in place. The plain struct copy moves each value between the
         // slots without copying what it points to.
         VARIANT t = c.Variant(0);
         c.Variant(0) = c.Variant(1);
         c.Variant(1) = t;
       }},
      {18, DISPATCH_METHOD,
       [](TSample&, C& c) {
         std::string text = c.Text(0);
         // The second argument is optional: ("ab") returns "ab", and ("ab", "cd") returns "abcd".
         if (c.Present(1)) text += c.Text(1);
         c.ReturnText(text);
       }},
      {19, DISPATCH_METHOD,
       [](TSample& s, C& c) {
         // As a key relay does: the key goes by reference, the low byte comes back.
         unsigned char key = static_cast<unsigned char>(c.Arg(0).iVal);
         // With no sink connected, the key comes back unchanged.
         if (s.events) {
           SHORT k = key;
           // k lives on this stack frame for the whole Fire call, so the handler can rewrite it
           // through the reference.
           TVariant ref = TVariant::RefI2(&k);
           OleCheck(Events().Fire(s.events.Get(), 11, std::span<VARIANT>(static_cast<VARIANT*>(&ref), 1)));
           // Only the low byte is kept: a handler that sets 0x141 returns 0x41.
           key = static_cast<unsigned char>(k & 0xFF);
         }
         c.ReturnShort(key);
       }},
      {20, DISPATCH_METHOD, [](TSample&, C& c) { *c.Arg(0).plVal *= 2; }},
  });
  return d;
}

TSample::TSample() : TTestObject(IID_ISample, DIID_ISampleEvents) {}

// Detaches the sinks while the object is still whole.
TSample::~TSample() { points_.DetachAll(); }

HRESULT TSample::QueryInterface(REFIID iid, void** object) {
  // Only ISupportErrorInfo is answered here; every other interface goes to TTestObject's table.
  if (iid == IID_ISupportErrorInfo) return QueryInterfaceAs<ISupportErrorInfo>(this, iid, object, {IID_ISupportErrorInfo});
  return TTestObject::QueryInterface(iid, object);
}
