#include "controls/agent/XHalvexImpl1.h"

#include "platform/com/Variant.h"
#include "platform/forms/FormReader.h"
#include "platform/resources/Resources.h"

TXHalvex::TXHalvex(TComponent* AOwner) : TShellForm(AOwner, TShellVariant::Agent) {
  TFormBindings b;
  InitFormFromResource(*this, HInstance(), "TXHALVEX", b, ShellClasses());
}

TXHalvex::~TXHalvex() {
  // OnDestroy runs while this class is still whole; the agent has nothing of its own to free.
  DoDestroy();
}

namespace {

using C = TDispatchCall;

// A page's argument as text in code page 949: strings as they are, numbers by their decimal
// text, an empty value as the empty text; what has no text (null, objects) raises the
// conversion's error.
std::string Arg(C& c, UINT i) { return c.Text(i); }

TDispatcherCore::Binding Method(DISPID id, void (*fn)(TXHalvex&, C&)) {
  return ShellMember<TXHalvex>(id, DISPATCH_METHOD, fn);
}

}  // namespace

TMemberTable TXHalvex::OwnMembers() {
  return {
      Method(26, [](TXHalvex& f, C& c) { f.Agent.ExeQuilProg(Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 3)); }),
      Method(25, [](TXHalvex& f, C& c) { f.Agent.GiboMsg(c.Long(0)); }),
      Method(28, [](TXHalvex& f, C&) { f.Agent.ExeQuil2000(); }),
      Method(29, [](TXHalvex& f, C&) { f.Agent.GoFight(); }),
      Method(30, [](TXHalvex& f, C&) { f.Agent.KillQuil(); }),
      Method(31, [](TXHalvex& f, C&) { f.Agent.ExeTarn(); }),
      Method(32, [](TXHalvex& f, C& c) { f.Agent.SaveId(Arg(c, 0)); }),
      Method(33,
             [](TXHalvex& f, C& c) {
               std::string pass = Arg(c, 1);
               // The scrambled text goes back into the page's own variable, as a string;
               // a password stored plain leaves the variable as the page passed it.
               if (f.Agent.SavePass(Arg(c, 0), pass)) {
                 VARIANT& target = c.Variant(1);
                 VariantClear(&target);
                 target = TVariant::Cp949(pass).Detach();
               }
             }),
      Method(40, [](TXHalvex& f, C&) { f.Agent.SaveNone(); }),
      Method(41, [](TXHalvex& f, C& c) { f.Agent.SetRegSvr(Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 3)); }),
      Method(27,
             [](TXHalvex& f, C& c) {
               c.Return(TVariant::I4(f.Agent.IsQuilInst(Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 3))));
             }),
      Method(34, [](TXHalvex& f, C& c) { c.ReturnText(f.Agent.GetId()); }),
      Method(35, [](TXHalvex& f, C& c) { c.ReturnText(f.Agent.GetPass()); }),
      Method(36, [](TXHalvex& f, C& c) { c.ReturnText(f.Agent.IsQuil2000()); }),
      Method(37, [](TXHalvex& f, C& c) { c.ReturnText(f.Agent.IsTarn()); }),
      Method(38, [](TXHalvex& f, C& c) { c.ReturnText(f.Agent.IsSave()); }),
      Method(39, [](TXHalvex& f, C& c) { f.Agent.KillQuilProg(Arg(c, 0), Arg(c, 1), Arg(c, 2)); }),
  };
}
