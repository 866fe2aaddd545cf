#pragma once
// The page reader of pagehost: reads an HTML page the way pages used the controls, keeping
// only what the host acts on, in document order:
//   <object id="X" classid="clsid:GUID" width="W" height="H"> with <param name value> children
//   <script> blocks (JavaScript), and <script for="X" event="NAME(ARGS)"> event handlers
//   <script src="FILE"></script>, a script file beside the page: the reader keeps its name
//     and the host reads it when it loads the page, as a browser fetches it
//   <title>, and where the flow breaks a line (<br>, block elements), for the layout.
// Everything else (text, styles, other elements) is passed over.
//
// Text comes out as UTF-8. The page is UTF-8 unless a <meta> names a Korean charset
// (euc-kr, ks_c_5601-1987, cp949, x-windows-949), then it is read as code page 949.
// Entities in attribute values (&amp; &lt; &gt; &quot; &apos; &nbsp; &#N; &#xH;) are decoded.
// Tag and attribute names are matched without regard to letter case.
//
// A page that cannot be used raises EPageError naming the line: an object without id or
// classid, a classid that is not "clsid:" and a GUID, a bad width or height, two objects of
// one id, an unterminated comment, tag or script, a page over the size limit, or a script src
// that names an address or a file outside the page's folder (absolute, or through "..").

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EPageError : public std::runtime_error {
 public:
  EPageError(int line, const std::string& message);
  int Line() const { return line_; }

 private:
  int line_;
};

struct TPageParam {
  std::string Name;
  std::string Value;
};

struct TPageObject {
  std::string Id;
  std::string ClassId;  // the GUID without "clsid:", upper case, in braces
  int Width = 0;        // pixels; 0 when the page gave none
  int Height = 0;
  std::vector<TPageParam> Params;
  bool NewLine = false;  // a line break or block element since the object before it
  int Line = 0;
};

struct TPageScript {
  std::string Code;
  std::string Src;        // <script src>: the file's path relative to the page, as written
  std::string File;       // the file Src named once read (for messages); Code is its text
  std::string For;        // empty for a plain script block
  std::string Event;      // the event's name, without the argument list
  std::vector<std::string> Args;  // the argument names of "NAME(ARGS)"
  int Line = 0;           // line of the <script> tag
};

struct TPageItem {
  enum Kind { Object, Script } Type;
  std::size_t Index;  // into Objects or Scripts
};

struct TPage {
  std::string Title;
  std::vector<TPageObject> Objects;
  std::vector<TPageScript> Scripts;
  std::vector<TPageItem> Order;  // objects and scripts as the page gives them
  bool Cp949 = false;  // a <meta> named a Korean charset: the page's script files are read so too

  const TPageObject* FindObject(std::string_view id) const;
};

constexpr std::size_t kMaxPageBytes = 16u << 20;
constexpr int kMaxPageDimension = 8192;

TPage ReadPage(std::string_view html);

class EPageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole text of a page or a page's script file. Only a regular file is read, and only
// when its size is within kMaxPageBytes, checked before reading; a folder, a device, a pipe
// or a larger file raises EPageFileError saying so, naming the file as `name`.
std::string ReadPageFile(const std::string& path, const std::string& name);
