// The icon editor: the 32x32 picture enlarged as a grid of cells, the colours and "Transparent",
// the pencil, fill, line and rectangle tools, undo, and saving as a new icon or over the old one.
// The mouse draws in the grid (a line or rectangle from the press to the release); the arrow keys
// move the cell cursor and SPACE draws there (a line or rectangle from one SPACE to the next).
#include "overlay_services/icon_tools.h"

#include "dialogs/dialogs.h"
#include "dialogs/input.h"
#include "menu/startup.h"
#include "overlay_services/installed_programs.h"
#include "platform/common/key_codes.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "screen/drawing.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace ovl {

// Flood fill over cells that touch at a side, not at a corner. It uses its own stack instead of
// recursion. A start outside the grid changes nothing.
void FillCells(IconCells& cells, int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= IconSide || y >= IconSide) return;
    const std::uint8_t old = cells.At[y][x];
    // Without this return the loop would never end: a painted cell would still equal old and be
    // taken up again each time a neighbour pushed it.
    if (old == colour) return;
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        // The pair is copied out, so cx and cy stay valid after pop_back.
        auto [cx, cy] = todo.back();
        todo.pop_back();
        // Neighbours are pushed unchecked and tested here, before the array is read. A cell pushed
        // by several neighbours is painted once, because after that it no longer equals old.
        if (cx < 0 || cy < 0 || cx >= IconSide || cy >= IconSide || cells.At[cy][cx] != old) continue;
        cells.At[cy][cx] = colour;
        todo.push_back({cx + 1, cy});
        todo.push_back({cx - 1, cy});
        todo.push_back({cx, cy + 1});
        todo.push_back({cx, cy - 1});
    }
}

// From (0,0) to (3,1): dx is 3, dy is -1 and err starts at 2, which sets the cells (0,0), (1,0),
// (2,1) and (3,1).
void LineOfCells(IconCells& cells, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    // Bresenham: every cell the line passes, both ends included.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    // Ends in one column give sx -1, but x never moves then: dx is 0, so err stays at dy and 2 *
    // err is below dy.
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // Cells outside the grid are skipped one by one while the stepping goes on, so the part of
        // a line that is inside is still drawn.
        if (x0 >= 0 && y0 >= 0 && x0 < IconSide && y0 < IconSide) cells.At[y0][x0] = colour;
        // Tested after the cell is set, so a line whose two ends are the same cell still draws
        // that cell.
        if (x0 == x1 && y0 == y1) return;
        // Both tests need the error from before this step, and the first one already changes err,
        // so the doubled value is kept apart.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// Draws the outline only, and the corners may come in any order. The corner cells are set twice
// with the same colour, and two equal corners give a single cell.
void RectangleOfCells(IconCells& cells, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    LineOfCells(cells, x0, y0, x1, y0, colour);
    LineOfCells(cells, x0, y1, x1, y1, colour);
    LineOfCells(cells, x0, y0, x0, y1, colour);
    LineOfCells(cells, x1, y0, x1, y1, colour);
}

namespace {

// The values index tools_ and the name, key and letter tables in Build, and Run casts an index
// back to a Tool, so the order must be the same in all of them.
enum Tool { ToolPencil, ToolFill, ToolLine, ToolRectangle };

// Each step is a copy of the whole picture. When 64 are held, the next one drops the oldest.
constexpr std::size_t UndoDepth = 64;

// The screen colour of a cell's colour; a two-colour screen shows only black and white.
int ShownColour(std::uint8_t c) { return ColorDisplay ? int(c) : c ? int(White) : int(Black); }

// Holds the picture, the undo steps and the chosen tool and colour across several calls of Run, so
// the caller can go back into the editor after a save that did not happen. It writes nothing to
// the icon file itself.
class IconEditor {
public:
    IconEditor(const IconCells& cells, std::int16_t k) : cells_(cells), icon_(k) {}
    // 0 cancelled, 1 save as new, 2 save over the icon.
    int Run();
    // The picture as Run left it. It stays the editor's own, so a caller converts it before
    // calling Run again.
    const IconCells& Cells() const { return cells_; }

private:
    void Build();
    void DrawCell(int x, int y);
    void DrawGrid();
    void DrawPreview();
    void DrawCurrent();
    void ToggleCursor();
    bool CellAt(int px, int py, int& x, int& y) const;
    // Shows the cells changed; a new step for undo unless it goes on the last one (a stroke).
    void Change(const IconCells& next, bool newStep = true);
    void Apply(int x0, int y0, int x1, int y1);
    void Undo();

    // Changed only through Change and Undo, which also repaint the grid and the preview.
    IconCells cells_;
    std::int16_t icon_;
    // Whole pictures from before each step, the newest at the back.
    std::vector<IconCells> undo_;
    std::uint8_t colour_ = 0;
    Tool tool_ = ToolPencil;
    int cellW_ = 8, cellH_ = 8, gridX_ = 0, gridY_ = 0;
    // The cell cursor in cells, not pixels, kept within 0 to IconSide - 1. During a pencil stroke
    // it is also the last cell drawn.
    int cursorX_ = 0, cursorY_ = 0;
    bool anchored_ = false;  // a line or rectangle started with SPACE
    // Meaningful only while anchored_ is set.
    int anchorX_ = 0, anchorY_ = 0;
    // Never cleared, so leaving asks for confirmation even when Undo has brought the first picture
    // back.
    bool changed_ = false;
    bool strokeSaved_ = false;  // the cells before the pencil stroke under way are kept for undo
    // Control numbers.
    int swatch_[16] = {}, transparent_ = 0, undoButton_ = 0, tools_[4] = {}, saveNew_ = 0, saveOver_ = 0, cancel_ = 0;
    int previewX_ = 0, previewY_ = 0, currentX_ = 0, currentY_ = 0;
    // Set by Build on a short work area; DrawPreview and DrawCurrent then draw nothing.
    bool compact_ = false;
};

// Has to run before any of the drawing methods, which take the cell size and the positions from
// here. The swatch and tool states come from colour_ and tool_, so a dialog built again shows the
// choices made before.
void IconEditor::Build() {
    // Cells as tall as the screen has room for: the grid and the button row inside the work area.
    // A short screen has no room for the picture at its real size beside the tools.
    compact_ = WorkArea.height < 250;
    // Text rows beside the grid. With colours, two swatch rows, the Transparent and Undo row and
    // two tool rows take 14; with a single swatch row it is three less. The six extra rows hold
    // the preview and the current colour.
    const int sideRows = (ColorDisplay ? 14 : 11) + (compact_ ? 0 : 6);
    const int room = WorkArea.height - 16 - 8 * CharHeight;
    // With a work area of 200 and characters 8 high, room is 200 - 16 - 64 = 120, the 14 side rows
    // need 112, and 120 / 32 gives cells 3 high. The side rows count because the dialog is at
    // least that tall anyway.
    cellH_ = std::clamp(std::max(room, sideRows * CharHeight) / IconSide, 2, 8);
    cellW_ = 8;
    // Rounded up to whole text rows: 32 cells of 3 are 96 pixels, 12 rows of 8.
    const int gridRows = (IconSide * cellH_ + CharHeight - 1) / CharHeight;
    const int rows = 3 + std::max(gridRows, sideRows) + (compact_ ? 3 : 4);
    BeginDialog(0, 72, rows);
    AddControl({.Kind = Label,
                .Option = 1,
                .Style = 1,
                .Row = 1,
                .Rows = 1,
                .Text = "Icon editor: icon " + std::to_string(icon_)});
    const int sideCol = 37;
    // The colours: two rows of eight (black and white only on a two-colour screen).
    int n = 0;
    for (int c = 0; c < 16; ++c) {
        // Zero marks a colour without a swatch; control numbers start at 1, so it cannot be
        // mistaken for one.
        swatch_[c] = 0;
        if (!ColorDisplay && c != 0 && c != 15) continue;
        // Placed by n, the swatches added so far, and not by the colour number. On a two-colour
        // screen white therefore stands right beside black, at column 41 of row 3.
        const int col = sideCol + (n % 8) * 4, row = 3 + (n / 8) * 3;
        swatch_[c] = AddControl({.Kind = ColorChoiceA,
                                 .Data = static_cast<std::int16_t>(c),
                                 .Col = col,
                                 .Row = row,
                                 .Cols = 3,
                                 .Rows = 2,
                                 .State = c == colour_});
        ++n;
    }
    int row = ColorDisplay ? 9 : 6;
    transparent_ = AddControl({.Kind = PushButton,
                               .Data = 15,
                               .Col = sideCol,
                               .Row = row,
                               .Cols = 15,
                               .Rows = 2,
                               .Text = "Transparent",
                               .HotKey = KeyAltT,
                               .HotLetter = 'T'});
    undoButton_ = AddControl({.Kind = PushButton,
                              .Data = 15,
                              .Col = sideCol + 17,
                              .Row = row,
                              .Cols = 15,
                              .Rows = 2,
                              .Text = "Undo",
                              .HotKey = KeyAltU,
                              .HotLetter = 'U'});
    row += 3;
    const char* names[4] = {"Pencil", "Fill", "Line", "Rectangle"};
    const std::uint8_t keys[4] = {KeyAltP, KeyAltF, KeyAltL, KeyAltR};
    const char letters[4] = {'P', 'F', 'L', 'R'};
    for (int t = 0; t < 4; ++t)
        tools_[t] = AddControl({.Kind = GroupButtonB,
                                .Col = sideCol + (t % 2) * 17,
                                .Row = row + (t / 2) * 3,
                                .Cols = 15,
                                .Rows = 2,
                                .Text = names[t],
                                .State = t == tool_,
                                .HotKey = keys[t],
                                .HotLetter = letters[t]});
    const int buttonRow = 3 + std::max(gridRows, sideRows) + 1;
    saveNew_ = AddControl({.Kind = PushButton,
                           .Data = 15,
                           .Col = 8,
                           .Row = buttonRow,
                           .Cols = 18,
                           .Rows = 2,
                           .Text = "Save as new icon",
                           .HotKey = KeyAltN,
                           .HotLetter = 'n'});
    saveOver_ = AddControl({.Kind = PushButton,
                            .Data = 15,
                            .Col = 28,
                            .Row = buttonRow,
                            .Cols = 18,
                            .Rows = 2,
                            .Text = "Save over icon",
                            .HotKey = KeyAltO,
                            .HotLetter = 'o'});
    cancel_ = AddControl({.Kind = PushButton,
                          .Option = 1,
                          .Data = 15,
                          .Col = 48,
                          .Row = buttonRow,
                          .Cols = 16,
                          .Rows = 2,
                          .Text = "ESC=Cancel",
                          .HotKey = KeyEsc});
    gridX_ = DialogRect.x + 2 * CharWidth;
    gridY_ = DialogRect.y + 3 * CharHeight;
    previewX_ = DialogRect.x + (sideCol + 17) * CharWidth;
    // row is still the first tool row here; the two tool rows take six text rows, and the 2 pixels
    // leave space for the preview's border.
    previewY_ = DialogRect.y + (row + 6) * CharHeight + 2;
    currentX_ = DialogRect.x + sideCol * CharWidth;
    currentY_ = previewY_;
}

void IconEditor::DrawCell(int x, int y) {
    const int px = gridX_ + x * cellW_, py = gridY_ + y * cellH_;
    const std::uint8_t c = cells_.At[y][x];
    // Cells less than 5 high get no grid lines, which would take too much of their height.
    const bool lines = cellH_ >= 5;
    const int w = cellW_ - (lines ? 1 : 0), h = cellH_ - (lines ? 1 : 0);
    if (c == TransparentCell) {
        // Transparent cells: white with a gray middle, so they differ from white ones.
        SetFillStyle(SolidFill, White);
        Bar(px, py, px + w - 1, py + h - 1);
        SetFillStyle(SolidFill, ColorDisplay ? LightGray : Black);
        // For a cell 8 high, w and h are 7 and the mark is 2 by 2 pixels. Below a height of 4 it
        // is one pixel row, so that white remains above it.
        Bar(px + w / 2 - 1, py + h / 2 - (h >= 4 ? 1 : 0), px + w / 2, py + h / 2);
    } else {
        SetFillStyle(SolidFill, ShownColour(c));
        Bar(px, py, px + w - 1, py + h - 1);
    }
}

void IconEditor::DrawGrid() {
    MouseHide();
    SetFillStyle(SolidFill, ColorDisplay ? DarkGray : Black);
    // Fills the whole area first, one pixel beyond the cells on each side. DrawCell leaves a pixel
    // free at the right and bottom of larger cells, and this colour shows there as the grid lines.
    Bar(gridX_ - 1, gridY_ - 1, gridX_ + IconSide * cellW_, gridY_ + IconSide * cellH_);
    for (int y = 0; y < IconSide; ++y)
        for (int x = 0; x < IconSide; ++x) DrawCell(x, y);
    MouseShow();
}

void IconEditor::DrawPreview() {
    if (compact_) return;
    MouseHide();
    SetFillStyle(SolidFill, ColorDisplay ? Cyan : White);
    Bar(previewX_ - 2, previewY_ - 2, previewX_ + IconSide + 1, previewY_ + IconSide + 1);
    for (int y = 0; y < IconSide; ++y)
        for (int x = 0; x < IconSide; ++x) {
            const std::uint8_t c = cells_.At[y][x];
            // Transparent cells are left out, so the background painted above shows through them.
            if (c != TransparentCell) PutPixel(previewX_ + x, previewY_ + y, ShownColour(c));
        }
    MouseShow();
}

void IconEditor::DrawCurrent() {
    if (compact_) return;
    MouseHide();
    SetColor(Black);
    Rectangle(currentX_ - 1, currentY_ - 1, currentX_ + 4 * CharWidth, currentY_ + IconSide);
    if (colour_ == TransparentCell) {
        SetFillStyle(SolidFill, White);
        Bar(currentX_, currentY_, currentX_ + 4 * CharWidth - 1, currentY_ + IconSide - 1);
        SetFillStyle(SolidFill, ColorDisplay ? LightGray : Black);
        Bar(currentX_ + 2 * CharWidth - 2, currentY_ + IconSide / 2 - 2, currentX_ + 2 * CharWidth + 1,
            currentY_ + IconSide / 2 + 1);
    } else {
        SetFillStyle(SolidFill, ShownColour(colour_));
        Bar(currentX_, currentY_, currentX_ + 4 * CharWidth - 1, currentY_ + IconSide - 1);
    }
    MouseShow();
}

// Drawn by XOR, so a second call at the same cell removes the frame. Call it before and after
// changing cursorX_ or cursorY_; a missed call leaves a stray frame behind.
void IconEditor::ToggleCursor() {
    MouseHide();
    SetWriteMode(XORPut);
    SetColor(White);
    const int px = gridX_ + cursorX_ * cellW_, py = gridY_ + cursorY_ * cellH_;
    // The larger value keeps the frame two pixels high when cells are only 2 high, where cellH_ -
    // 2 would be 0.
    Rectangle(px, py, px + cellW_ - 2, py + std::max(cellH_ - 2, 1));
    SetWriteMode(CopyPut);
    MouseShow();
}

bool IconEditor::CellAt(int px, int py, int& x, int& y) const {
    // Needed before the division, which rounds toward zero: a point 3 pixels left of the grid
    // would give -3 / 8 = 0 and count as column 0.
    if (px < gridX_ || py < gridY_) return false;
    x = (px - gridX_) / cellW_;
    y = (py - gridY_) / cellH_;
    return x < IconSide && y < IconSide;
}

// Expects the cursor to be on the screen. An unchanged picture returns at once, leaving the cursor
// alone and adding no undo step.
void IconEditor::Change(const IconCells& next, bool newStep) {
    if (next == cells_) return;
    // A pencil stroke passes newStep as false after its first cell. If that cell already had the
    // colour, nothing was kept yet, and strokeSaved_ makes the first real change of the stroke
    // keep the picture.
    if (newStep || !strokeSaved_) {
        if (undo_.size() == UndoDepth) undo_.erase(undo_.begin());
        undo_.push_back(cells_);
        strokeSaved_ = true;
    }
    cells_ = next;
    changed_ = true;
    DrawGrid();
    DrawPreview();
    // DrawGrid has painted over the cursor, so this single call draws it again.
    ToggleCursor();
}

// Works on a copy, so that Change can compare it with the present picture and keep the old one for
// undo. Pencil and fill use only the second point.
void IconEditor::Apply(int x0, int y0, int x1, int y1) {
    IconCells next = cells_;
    switch (tool_) {
        case ToolPencil: next.At[y1][x1] = colour_; break;
        case ToolFill: FillCells(next, x1, y1, colour_); break;
        case ToolLine: LineOfCells(next, x0, y0, x1, y1, colour_); break;
        case ToolRectangle: RectangleOfCells(next, x0, y0, x1, y1, colour_); break;
    }
    Change(next);
}

// Takes back one step, where a whole pencil stroke counts as one. There is no redo: the picture
// given up is not kept.
void IconEditor::Undo() {
    if (undo_.empty()) {
        AttentionBeep();
        return;
    }
    cells_ = undo_.back();
    undo_.pop_back();
    changed_ = true;
    DrawGrid();
    DrawPreview();
    ToggleCursor();
}

// The outer loop builds and draws the dialog, again after a cancel that the user took back; the
// inner one handles events until a button sets result. The picture, undo steps, tool and colour
// live in the object and survive both.
int IconEditor::Run() {
    const std::string status = "Arrows+SPACE or mouse: draw  0-9 A-F: colour  ALT+P F L R: tool  ALT+U: undo";
    bool full = true;
    for (;;) {
        Build();
        DialogDone = false;
        DialogResult = 0;
        DialogStatusText = status;
        DrawDialog(status, full);
        full = false;
        DrawGrid();
        DrawPreview();
        DrawCurrent();
        ToggleCursor();
        int pressX = -1, pressY = -1;  // the cell of a mouse press held in the grid
        // 1 and 2 are returned as they are; 3 is a cancel, which may still be taken back below.
        int result = 0;
        while (result == 0) {
            std::uint8_t target = 0;
            const std::uint8_t kind = ReadInputEvent(true, target);
            int x = 0, y = 0;
            const bool inGrid =
                (kind == EvLeftPress || kind == EvLeftRelease || kind == EvMouseMove) && CellAt(EventX, EventY, x, y);
            if (kind == EvLeftPress && inGrid) {
                ToggleCursor();
                cursorX_ = x, cursorY_ = y;
                ToggleCursor();
                pressX = x, pressY = y;
                // Starts a new stroke, so that its first change gets an undo step of its own.
                strokeSaved_ = false;
                // Line and rectangle wait for the release, which gives their second point.
                if (tool_ == ToolPencil || tool_ == ToolFill) Apply(x, y, x, y);
                continue;
            }
            if (kind == EvMouseMove && pressX >= 0 && inGrid && tool_ == ToolPencil && (EventButtons & 1)) {
                // A line from the last cell drawn, so that a quick stroke leaves no gaps.
                ToggleCursor();
                // Read before the cursor moves, as it holds the last cell drawn. If the pointer
                // left the grid and came back, the line runs from the last cell inside to the one
                // where it came in again.
                const int fromX = cursorX_, fromY = cursorY_;
                cursorX_ = x, cursorY_ = y;
                ToggleCursor();
                IconCells next = cells_;
                LineOfCells(next, fromX, fromY, x, y, colour_);
                Change(next, false);
                continue;
            }
            // Only a release that follows a press in the grid is taken here; others go on to the
            // dialog and its buttons. Releasing outside the grid drops the line or rectangle.
            if (kind == EvLeftRelease && pressX >= 0) {
                if (inGrid && (tool_ == ToolLine || tool_ == ToolRectangle)) Apply(pressX, pressY, x, y);
                pressX = pressY = -1;
                continue;
            }
            if (kind == EvKey) {
                int dx = 0, dy = 0;
                switch (KeyCode) {
                    case KeyLeft: dx = -1; break;
                    case KeyRight: dx = 1; break;
                    case KeyUp: dy = -1; break;
                    case KeyDown: dy = 1; break;
                    default: break;
                }
                if (dx || dy) {
                    ToggleCursor();
                    cursorX_ = std::clamp(cursorX_ + dx, 0, IconSide - 1);
                    cursorY_ = std::clamp(cursorY_ + dy, 0, IconSide - 1);
                    ToggleCursor();
                    continue;
                }
                // 0..9 and A..F choose the colour of that number.
                const int digit = KeyCode >= '0' && KeyCode <= '9'   ? KeyCode - '0'
                                  : KeyCode >= 'A' && KeyCode <= 'F' ? KeyCode - 'A' + 10
                                  : KeyCode >= 'a' && KeyCode <= 'f' ? KeyCode - 'a' + 10
                                                                     : -1;
                if (digit >= 0) {
                    // For example 'b' gives 11. On a two-colour screen only 0 and F have a swatch,
                    // and the other digits beep.
                    if (swatch_[digit]) {
                        colour_ = static_cast<std::uint8_t>(digit);
                        SelectExclusive(swatch_[digit], ColorChoiceA);
                        DrawCurrent();
                    } else {
                        AttentionBeep();
                    }
                    continue;
                }
                if (KeyCode == ' ') {
                    if ((tool_ == ToolLine || tool_ == ToolRectangle) && !anchored_) {
                        anchored_ = true;
                        anchorX_ = cursorX_, anchorY_ = cursorY_;
                        AttentionBeep();
                    } else {
                        // For a line or rectangle this is the second SPACE, drawing from the
                        // anchor to the cursor. Pencil and fill have no anchor and draw at the
                        // cursor with the first one.
                        Apply(anchored_ ? anchorX_ : cursorX_, anchored_ ? anchorY_ : cursorY_, cursorX_, cursorY_);
                        anchored_ = false;
                    }
                    continue;
                }
            }
            HandleDialogEvent(kind);
            const int hit = DialogResult;
            // Cleared once read, so that the next event does not act on the same control again.
            DialogResult = 0;
            if (hit <= 0) continue;
            for (int c = 0; c < 16; ++c)
                if (swatch_[c] && hit == swatch_[c]) {
                    colour_ = static_cast<std::uint8_t>(c);
                    SelectExclusive(hit, ColorChoiceA);
                    DrawCurrent();
                }
            for (int t = 0; t < 4; ++t)
                if (hit == tools_[t]) {
                    tool_ = static_cast<Tool>(t);
                    // Otherwise a start set for a line would become the first corner of a
                    // rectangle.
                    anchored_ = false;
                    SelectExclusive(hit, GroupButtonB);
                }
            if (hit == transparent_) {
                // Transparent is a push button and not one of the swatches, so SelectExclusive is
                // not used here and the controls are redrawn one by one.
                colour_ = TransparentCell;
                for (int c = 0; c < 16; ++c)
                    if (swatch_[c]) DrawControl(swatch_[c], false);
                DrawControl(hit, false);
                DrawCurrent();
            } else if (hit == undoButton_) {
                DrawControl(hit, false);
                Undo();
            } else if (hit == saveNew_) {
                result = 1;
            } else if (hit == saveOver_) {
                result = 2;
            } else if (hit == cancel_) {
                result = 3;
            }
        }
        if (result == 3) {
            // An untouched picture is left without a question. After a No the dialog is built
            // again around the same picture.
            if (!changed_ || AskYesNo(-1, "Leave the icon editor without saving the picture?")) return 0;
            full = true;
            continue;
        }
        return result;
    }
}

}  // namespace

// Returns true only when the picture was saved. k then names the icon that holds it: a new number
// after saving as new, the same one after saving over. In every other case k is unchanged.
bool EditIconPicture(std::int16_t& k, const MenuItem* self) {
    if (!IconFileOpen || k < 0 || k >= IconCount) return false;
    FetchIcon(k);
    if (!IconCacheFront) return false;
    // Made once, outside the loop, so that a failed save or a No brings the user back to the same
    // picture with its undo steps.
    IconEditor editor(CellsOfRecord(IconCacheFront->Record, OpenIconPlanes()), k);
    SetHelpTopic("ICONEDIT");
    for (;;) {
        const int how = editor.Run();
        if (how == 0) return false;
        PictureIcon icon = IconOfCells(editor.Cells());
        if (how == 2) {
            // Asked only when other items show this icon too, since replacing it changes them all.
            // A No goes back into the editor, where the picture can still be saved as a new icon.
            const int others = ItemsUsingIcon(k, self);
            if (others > 0 &&
                !AskYesNo(-1, std::to_string(others) + (others == 1 ? " other item shows" : " other items show") +
                                  " this icon. Change it for all?"))
                continue;
            // On a two-colour screen only the mono picture was edited: the colour one stays.
            const int rc = ReplaceIcon(k, icon, OpenIconPlanes() == 4);
            if (rc == 0) return true;
            ShowFileError(static_cast<std::int16_t>(rc), false);
            continue;
        }
        IconAppender icons;
        const std::int16_t number = icons.Append(icon);
        // Called even when Append gave no number; both results are looked at afterwards.
        const int rc = icons.Finish();
        if (number >= 0 && rc == 0) {
            // Set only after Finish has succeeded, so the caller never gets the number of an icon
            // whose saving failed.
            k = number;
            return true;
        }
        // A negative number from Append is no file result, so a general write error is shown for
        // it; otherwise the result of Finish is shown. The loop then opens the editor again.
        ShowFileError(static_cast<std::int16_t>(number < 0 ? DosWriteError : rc), false);
    }
}

}  // namespace ovl
