// The question board pages' helpers: checks that fail the page, colour tests of a pixel, and
// where the control's board points, tools (by their left edge) and buttons are on the page,
// the control at (8, 8). A page loads this with <script src="helpers.js"></script>.
function check(ok, what) { if (!ok) throw new Error("check failed: " + what); }
function rgb(p) { return [(p >> 16) & 255, (p >> 8) & 255, p & 255]; }
function sum(p) { var c = rgb(p); return c[0] + c[1] + c[2]; }
function dark(p) { return sum(p) < 240; }
function light(p) { return sum(p) > 450; }
function wood(p) { var c = rgb(p); return c[0] > 150 && c[0] - c[2] > 50; }
// Board points on the page: the control at (8, 8), the board 5 pixels into its panel.
function bx(x) { return 8 + 5 + (x - 1) * 22 + 11; }
function by(y) { return 8 + 63 + 5 + (y - 1) * 22 + 11; }
function at(x, y) { return host.pixel(bx(x) + 5, by(y) + 4); }
function tool(left) { host.click(8 + left + 11, 8 + 37 + 10); }
// The tools' left edges in the top panel.
var BW = 63, B = 90, W = 112, ERASER = 134, CH = 157, TRI = 269, X = 291, OPEN = 6, NEW = 28;
// The arrows below the board, and the buttons beside them.
var row = 8 + 493 + 6 + 11;
function arrow(i) { host.click(8 + 5 + 27 * i + 12, row); }
var autoBtn = 8 + 234 + 27, numBtn = 8 + 306 + 27, testBtn = 8 + 365 + 27, btnRow = 8 + 493 + 7 + 10;
// The board panel's bottom right corner, inside its frame.
var panel = [8 + 428 - 4, 8 + 63 + 430 - 4];
// A click on the point (x, y) of the board, and the move text after it: seq names who was to move.
function playAndCheck(x, y, seq, what) {
  host.click(bx(x), by(y));
  check(q.seqstr === seq, what + ": " + q.seqstr);
}
