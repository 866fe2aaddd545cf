// The rank test's own pictures: title strips, label plates, the logo, the start picture and
// the faces of the picture buttons (the answer and start buttons as BMP, the seven replay
// buttons as JPEG). Drawn with the platform's canvas so the Korean captions use the same
// fonts as the form; deterministic, written only when the bytes change.
//
//   ranktestart OUTDIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetSet.h"
#include "assets/BitmapImage.h"
#include "assets/Bmp.h"
#include "assets/Jpeg.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/text/CodePage.h"

namespace {

std::filesystem::path g_out;

TColor Mix(TColor a, TColor b, double t) {
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

// A vertical gradient from top to bottom.
void Gradient(TCanvas& c, const TRect& r, TColor top, TColor bottom) {
  const int h = r.Bottom - r.Top;
  for (int y = r.Top; y < r.Bottom; ++y) {
    c.Brush->Color = Mix(top, bottom, h > 1 ? double(y - r.Top) / (h - 1) : 0);
    c.FillRect({r.Left, y, r.Right, y + 1});
  }
}

void Caption(TCanvas& c, const TRect& r, const char* utf8, TColor color, int height, bool bold, int dx = 0, int dy = 0) {
  const std::string text = Utf8ToCp949(utf8);
  c.Brush->Style = bsClear;
  c.Font->SetName(Utf8ToCp949("굴림체"));
  c.Font->SetHeight(-height);
  c.Font->SetStyle(bold ? fsBold : 0);
  c.Font->SetColor(color);
  const TSize s = c.TextExtent(text);
  c.TextOut(r.Left + (r.Right - r.Left - s.cx) / 2 + dx, r.Top + (r.Bottom - r.Top - s.cy) / 2 + dy, text);
  c.Brush->Style = bsSolid;
}

struct TFace {
  TColor top, bottom, frame, text;
  int shift;
};

// One face of a rounded picture button: 0 up, 1 over, 2 down, 3 disabled.
TBitmap ButtonFace(int w, int h, const char* caption, int state, TColor base) {
  TBitmap b;
  b.SetSize(w, h);
  TCanvas c(&b);
  c.Brush->Color = RGB(229, 229, 229);
  c.FillRect({0, 0, w, h});
  TFace f{};
  const TColor light = Mix(base, clWhite, 0.55), dark = Mix(base, clBlack, 0.25);
  switch (state) {
    case 0: f = {light, base, dark, clWhite, 0}; break;
    case 1: f = {Mix(light, clWhite, 0.3), Mix(base, clWhite, 0.2), dark, clWhite, 0}; break;
    case 2: f = {base, light, Mix(dark, clBlack, 0.2), clWhite, 1}; break;
    default: f = {RGB(236, 236, 236), RGB(206, 206, 206), RGB(170, 170, 170), RGB(150, 150, 150), 0}; break;
  }
  Gradient(c, {1, 1, w - 1, h - 1}, f.top, f.bottom);
  c.Brush->Color = f.frame;
  c.FillRect({2, 0, w - 2, 1});
  c.FillRect({2, h - 1, w - 2, h});
  c.FillRect({0, 2, 1, h - 2});
  c.FillRect({w - 1, 2, w, h - 2});
  c.SetPixel(1, 1, f.frame);
  c.SetPixel(w - 2, 1, f.frame);
  c.SetPixel(1, h - 2, f.frame);
  c.SetPixel(w - 2, h - 2, f.frame);
  if (state != 2) {
    c.Brush->Color = Mix(f.top, clWhite, 0.5);
    c.FillRect({2, 1, w - 2, 2});
  }
  Caption(c, {0, 0, w, h}, caption, Mix(f.text, clBlack, state == 3 ? 0 : 0.05), 12, true, f.shift, f.shift);
  return b;
}

// A label plate: a dark rounded tag with a white caption and a small go stone.
TBitmap Plate(const char* caption) {
  TBitmap b;
  b.SetSize(81, 24);
  TCanvas c(&b);
  c.Brush->Color = RGB(229, 229, 229);
  c.FillRect({0, 0, 81, 24});
  Gradient(c, {0, 2, 81, 22}, RGB(92, 104, 128), RGB(52, 60, 80));
  c.Brush->Color = RGB(30, 36, 50);
  c.Pen->Color = RGB(30, 36, 50);
  c.Ellipse(5, 6, 17, 18);
  c.Brush->Color = RGB(250, 250, 250);
  c.Pen->Color = RGB(200, 200, 200);
  c.Ellipse(7, 7, 15, 15);
  Caption(c, {18, 2, 81, 22}, caption, clWhite, 12, true);
  return b;
}

TBitmap TitleStrip(int w, const char* caption, TColor a, TColor z) {
  TBitmap b;
  b.SetSize(w, 23);
  TCanvas c(&b);
  Gradient(c, {0, 0, w, 23}, a, z);
  c.Brush->Color = RGB(250, 200, 80);
  c.FillRect({6, 6, 10, 17});
  Caption(c, {12, 0, w, 23}, caption, clWhite, 13, true);
  return b;
}

// A board corner with stones over the rows 0 .. h - 1.
void BoardCorner(TCanvas& c, int w, int h) {
  Gradient(c, {0, 0, w, h}, RGB(232, 196, 128), RGB(206, 160, 92));
  c.Pen->Color = RGB(96, 64, 32);
  const int cell = 16;
  for (int x = 8; x < w; x += cell) {
    c.MoveTo(x, 0);
    c.LineTo(x, h);
  }
  for (int y = 8; y < h; y += cell) {
    c.MoveTo(0, y);
    c.LineTo(w, y);
  }
  const int stones[][3] = {{3, 2, 1}, {4, 3, 2}, {5, 2, 1}, {4, 2, 2}, {10, 4, 1}, {11, 5, 2}, {2, 5, 2}, {12, 2, 1}};
  for (const auto& s : stones) {
    const int cx = 8 + s[0] * cell, cy = 8 + s[1] * cell;
    if (cx + 8 > w || cy + 8 > h) continue;
    c.Pen->Color = s[2] == 1 ? RGB(10, 10, 10) : RGB(150, 150, 150);
    c.Brush->Color = s[2] == 1 ? RGB(24, 24, 28) : RGB(248, 248, 244);
    c.Ellipse(cx - 7, cy - 7, cx + 8, cy + 8);
  }
}

// A board corner with a caption band: the logo.
TBitmap BoardPicture(int w, int h, const char* caption, const char* sub) {
  TBitmap b;
  b.SetSize(w, h);
  TCanvas c(&b);
  BoardCorner(c, w, h);
  c.Brush->Color = RGB(40, 48, 72);
  c.FillRect({0, h - 34, w, h});
  Caption(c, {0, h - 34, w, h - 16}, caption, RGB(255, 214, 96), 14, true);
  Caption(c, {0, h - 17, w, h}, sub, clWhite, 11, false);
  return b;
}

// The start panel's picture: a board corner above, and below it, on the panel's own plain
// colour and clear of the board's edge, the caption and its line. The picture is shown
// transparent with its lower left pixel as the transparent colour, so a band of any other
// colour would vanish and leave the captions over the panel and the board's edge.
TBitmap StartPicture(int w, int h, const char* caption, const char* sub) {
  constexpr int kCaptions = 40;  // rows below the board corner
  TBitmap b;
  b.SetSize(w, h);
  TCanvas c(&b);
  c.Brush->Color = RGB(229, 229, 229);
  c.FillRect({0, 0, w, h});
  BoardCorner(c, w, h - kCaptions);
  c.Brush->Color = RGB(150, 112, 60);
  c.FillRect({0, h - kCaptions - 1, w, h - kCaptions});
  Caption(c, {0, h - kCaptions + 5, w, h - 19}, caption, RGB(40, 48, 72), 14, true);
  Caption(c, {0, h - 18, w, h - 2}, sub, RGB(96, 96, 96), 11, false);
  return b;
}

void Bmp(const std::string& name, const TBitmap& b) {
  assets::WriteIfChanged(g_out / (name + ".bmp"), assets::EncodeBmp24(assets::RgbImageOf(b)));
}
void Jpg(const std::string& name, const TBitmap& b) {
  assets::WriteIfChanged(g_out / (name + ".jpg"), assets::EncodeJpeg(assets::RgbImageOf(b), 92));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ranktestart OUTDIR\n");
    return 2;
  }
  try {
    g_out = argv[1];
    std::filesystem::create_directories(g_out);
    Bmp("title1", TitleStrip(154, "기력 테스트", RGB(58, 86, 140), RGB(96, 132, 196)));
    Bmp("title2", TitleStrip(220, "속기 문제은행 진단", RGB(58, 86, 140), RGB(96, 132, 196)));
    Bmp("pattern1", Plate("문제유형"));
    Bmp("pattern2", Plate("문제분류"));
    Bmp("lefttime", Plate("남은시간"));
    Bmp("confer", Plate("참고도"));
    Bmp("logo", BoardPicture(208, 153, "기력 진단 테스트", "문제를 풀어 기력을 확인하세요"));
    Bmp("startimg", StartPicture(220, 117, "추정기력을 고르세요", "시작 버튼을 누르면 시작합니다"));
    const char* states[] = {"up", "over", "down", "dis"};
    for (int s = 0; s < 4; ++s) {
      Bmp(std::string("answer") + states[s], ButtonFace(70, 22, "정답", s, RGB(214, 84, 48)));
      Bmp(std::string("ok") + states[s], ButtonFace(70, 22, "시작", s, RGB(48, 112, 196)));
      const char* seq[] = {"처음", "이전", "다음", "끝", "정답", "해설"};
      for (int i = 0; i < 6; ++i)
        Jpg("seq" + std::to_string(i + 1) + states[s], ButtonFace(43, 22, seq[i], s, RGB(72, 132, 96)));
      Jpg(std::string("test") + states[s], ButtonFace(70, 22, "놓아보기", s, RGB(72, 132, 96)));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ranktestart: %s\n", e.what());
    return 1;
  }
  return 0;
}
