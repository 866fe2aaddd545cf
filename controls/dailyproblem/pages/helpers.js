// The daily problem pages' helpers: checks that fail the page, colour tests of a pixel, and
// where the control's board points and buttons are (the control at X0, 8 unless a page moves
// it). A page loads this with <script src="helpers.js"></script>.
function check(ok, what) { if (!ok) throw new Error("check failed: " + what); }
function rgb(p) { return [(p >> 16) & 255, (p >> 8) & 255, p & 255]; }
function sum(p) { var c = rgb(p); return c[0] + c[1] + c[2]; }
function dark(p) { return sum(p) < 200; }
function light(p) { var c = rgb(p); return sum(p) > 420 && Math.abs(c[0] - c[2]) < 30; }
function wood(p) { var c = rgb(p); return c[0] > 150 && c[0] - c[2] > 60; }
// The control at 8, 8: the board from 20, 23, 26 pixels a point; the right column from 363.
var X0 = 8, OX = X0 + 12, OY = 8 + 15, CELL = 26, RX = X0 + 355, RY = 8;
// Beside a point's centre, off its move number.
function pt(x, y) { return host.pixel(OX + (x - 1) * CELL + 20, OY + (y - 1) * CELL + 20); }
function play(x, y, button) { host.click(OX + (x - 1) * CELL + 13, OY + (y - 1) * CELL + 13, button || "left"); }
function press(left, top, h) { host.wait(600); host.click(RX + left + 23, RY + top + h / 2); }
function retry() { press(3, 331, 26); }
function hint() { press(50, 331, 26); }
function answer() { press(97, 331, 26); }
function replay() { press(144, 331, 26); }
function step(tag) { press(3 + (tag - 2) * 47, 306, 22); }
// The right edge of the ink on the result box's first line (0: none).
function resultWidth() {
  var right = 0;
  // From the right, every other pixel of four rows: each probe composes the page.
  for (var x = RX + 187; x > RX + 2; x -= 2)
    for (var y = RY + 216; y < RY + 226; y += 3) if (sum(host.pixel(x, y)) < 300) return x - RX;
  return right;
}
// The attempt ended with the short verdict: two letters on the result box's first line.
function checkTwoLetterVerdict() {
  var w = resultWidth();
  check(w > 10 && w < 36, "a two-letter verdict: " + w);
}
