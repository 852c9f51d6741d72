// Importing and exporting icons, and the "Icon" dialog that the item editors open for them.
#include "overlay_services/icon_tools.h"

#include "desktop/user_dirs.h"
#include "dialogs/dialogs.h"
#include "dialogs/file_chooser.h"
#include "dialogs/text_entry.h"
#include "menu/pages.h"
#include "menu/startup.h"
#include "overlay_services/installed_programs.h"
#include "platform/common/key_codes.h"
#include "platform/common/text.h"
#include "platform/dos/dos.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/planar_image.h"
#include "platform/graphics/png_codec.h"
#include "screen/paths.h"

#include <cstdio>
#include <cstring>

namespace ovl {

namespace {

// Converts icons between the records of the icon files, an editable grid of cells, RGBA pictures
// and PNG bytes, and runs the dialog that imports, exports or edits them. An import or a
// replacement goes through an IconAppender, which writes the open icon file at once and keeps the
// other file's change in memory until Finish. Export takes the opposite path, from the record at
// the front of the icon cache through cells and picture to a file. The import and export functions
// work on that shared front entry, so an icon has to be fetched before its record is used.
bool HasPngExtension(std::string_view name) {
    const std::string upper = UpperText(std::string(name));
    // The size test comes first because the subtraction would wrap round for a name shorter than
    // four characters.
    return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".PNG") == 0;
}

// A new icon in both files.
int AppendToIconFiles(const PictureIcon& icon, std::int16_t& number) {
    IconAppender icons;
    number = icons.Append(icon);
    // Finish runs even after a failed Append; with nothing pending for the other file it returns
    // 0, so the failure has to be read from number.
    const int rc = icons.Finish();
    if (number < 0) return DosWriteError;
    return rc;
}

}  // namespace

IconCells CellsOfRecord(const IconRecord& record, int planes) {
    IconCells cells;
    for (int y = 0; y < IconSide; ++y)
        for (int x = 0; x < IconSide; ++x) {
            // The mask decides alone whether a cell is transparent; the picture's colour under a
            // transparent pixel is dropped.
            const bool opaque = planar::IconPixel(record.Mask, planes, x, y) != 0;
            unsigned c = planar::IconPixel(record.Picture, planes, x, y);
            // A mono pixel is 0 or 1, and 1 has to become colour 15, or the cell would take
            // palette entry 1 instead of white.
            if (planes == 1) c = c ? 15 : 0;
            cells.At[y][x] = opaque ? static_cast<std::uint8_t>(c) : TransparentCell;
        }
    return cells;
}

Picture PictureOfCells(const IconCells& cells) {
    Picture p;
    p.Width = p.Height = IconSide;
    // Zero filling gives each pixel alpha 0, so the loop can simply skip the transparent cells.
    p.Rgba.assign(IconSide * IconSide * 4, 0);
    const PaletteColor* palette = EgaPalette();
    for (int y = 0; y < IconSide; ++y)
        for (int x = 0; x < IconSide; ++x) {
            // Four bytes per pixel, row by row: the cell at x 2, y 1 starts at byte (1 * 32 + 2) *
            // 4 = 136.
            std::uint8_t* q = &p.Rgba[(y * IconSide + x) * 4];
            const std::uint8_t c = cells.At[y][x];
            // This also keeps the value 16 from being used as an index into the 16 colours.
            if (c >= TransparentCell) continue;
            q[0] = palette[c].R, q[1] = palette[c].G, q[2] = palette[c].B, q[3] = 255;
        }
    return p;
}

PictureIcon IconOfCells(const IconCells& cells) { return IconOfPicture(PictureOfCells(cells)); }

std::string PngOfPicture(const Picture& picture) {
    return EncodePng(picture.Width, picture.Height, picture.Rgba.data(), true);
}

int OpenIconPlanes() { return ColorDisplay ? 4 : 1; }

int ImportIconFile(std::string_view dosPath, std::int16_t& number) {
    // Set before the first return, so that a caller never sees an old number after an early
    // failure.
    number = -1;
    if (!IconFileOpen || !IconCacheFront) return DosFileNotOpen;
    std::string host;
    int rc = DosToHostPath(dosPath, host);
    if (rc != DosOk) return rc;
    Picture picture;
    rc = ReadPicture(host, picture);
    if (rc == 0) return AppendToIconFiles(IconOfPicture(picture), number);
    // Only a file that was read but is no known picture gets a second try as an icon file; other
    // errors go straight back.
    if (rc != DosInvalidFormat) return rc;
    // Not a picture: an icon file. It is read into the front entry, which is put back as it was.
    const IconRecord kept = IconCacheFront->Record;
    int error = 0;
    rc = ImportIcon(dosPath, error);
    const IconRecord imported = IconCacheFront->Record;
    // Restored before rc is looked at, so a failed import too leaves the cache entry with the
    // record that belongs to its number.
    IconCacheFront->Record = kept;
    if (rc == DosReadError) rc = DosInvalidFormat;  // shorter than an icon: not an icon file either
    if (rc != DosOk) return rc;
    // The record is taken as it is for the open file; the other file gets it converted.
    PictureIcon icon = IconOfCells(CellsOfRecord(imported, OpenIconPlanes()));
    (OpenIconPlanes() == 4 ? icon.Colour : icon.Mono) = imported;
    return AppendToIconFiles(icon, number);
}

int ExportIconFile(std::int16_t k, std::string_view dosPath) {
    if (!IconFileOpen || k < 0 || k >= IconCount) return DosFileNotOpen;
    FetchIcon(k);
    // Checks that the fetch really brought icon k to the front; otherwise another icon's record
    // would be exported under this name.
    if (!IconCacheFront || IconCacheFront->Number != k) return DosFileNotOpen;
    if (!HasPngExtension(dosPath)) {
        int error = 0;
        return ExportIcon(dosPath, error);
    }
    const std::string png = PngOfPicture(PictureOfCells(CellsOfRecord(IconCacheFront->Record, OpenIconPlanes())));
    // Returning here leaves a file that already has this name untouched.
    if (png.empty()) return DosWriteError;
    return DosReplaceFile(dosPath, png.data(), png.size());
}

// The open file is written inside Replace, the other one only by Finish. With both false nothing
// is pending and Finish returns 0. If the other file is too short to hold icon k, it is left as it
// is and the result is still 0.
int ReplaceIcon(std::int16_t k, const PictureIcon& icon, bool both) {
    IconAppender icons;
    if (!icons.Replace(k, icon, both)) return DosWriteError;
    return icons.Finish();
}

// Items are compared with self by address, so a null self counts each item that shows the icon.
int ItemsUsingIcon(std::int16_t k, const MenuItem* self) {
    int n = 0;
    for (int page = 1; page <= PageCount; ++page)
        for (const MenuItem* item = PageItems[page]; item; item = item->Next)
            if (item != self && item->IconNumber == k) ++n;
    return n;
}

namespace {

bool RunIconTools(int& icon, const MenuItem* self) {
    SetHelpTopic("ICONTOOLS");
    BeginDialog(0, 40, 17);
    DialogLetterKeys = true;
    const std::string heading = IconFileOpen ? "Icon " + std::to_string(icon) : std::string("No icon file is open");
    AddControl({.Kind = Label, .Option = 1, .Style = 1, .Row = 2, .Rows = 1, .Text = heading});
    // The value returned by AddControl is kept because RunDialog's result is compared with it to
    // tell which button was chosen.
    const int import = AddControl({.Kind = PushButton,
                                   .Data = 15,
                                   .Col = 4,
                                   .Row = 5,
                                   .Cols = 32,
                                   .Rows = 2,
                                   .Text = "Import a picture as a new icon",
                                   .HotKey = KeyAltI,
                                   .HotLetter = 'I'});
    const int exportIt = AddControl({.Kind = PushButton,
                                     .Data = 15,
                                     .Col = 4,
                                     .Row = 8,
                                     .Cols = 32,
                                     .Rows = 2,
                                     .Text = "Export this icon",
                                     .HotKey = KeyAltE,
                                     .HotLetter = 'E'});
    const int edit = AddControl({.Kind = PushButton,
                                 .Data = 15,
                                 .Col = 4,
                                 .Row = 11,
                                 .Cols = 32,
                                 .Rows = 2,
                                 .Text = "Draw: edit this icon",
                                 .HotKey = KeyAltD,
                                 .HotLetter = 'D'});
    AddControl({.Kind = PushButton,
                .Option = 1,
                .Data = 15,
                .Col = 14,
                .Row = 14,
                .Cols = 12,
                .Rows = 2,
                .Text = "ESC=Cancel",
                .HotKey = KeyEsc});
    const int chosen = RunDialog("Press I to import, E to export, D to draw, or ESC to cancel", true);
    // Without an open icon file each choice ends here, since the tools below need its records.
    if (!IconFileOpen || (chosen != import && chosen != exportIt && chosen != edit)) return false;
    if (chosen == import) {
        PathString mask = "*.PNG", dir, name;
        // Pictures are looked for in the user's Pictures folder first (else the home folder),
        // where it lies on a drive.
        const DesktopEnvironment env = DesktopEnvironment::FromHost();
        // The second conversion is tried only if the first fails; when neither folder lies on a
        // drive, dir is cleared so that no partial path reaches the file chooser.
        if (!HostToDosPath(UserDirectory(env, "PICTURES"), dir) && !HostToDosPath(env.Home, dir)) dir.clear();
        const bool picked = ChooseFile("Import which picture?", mask, dir, name, false, false);
        if (!picked || name.empty()) return false;
        std::int16_t number = -1;
        const int rc = ImportIconFile(JoinPath(dir.View(), name.View()).View(), number);
        if (rc != DosOk) {
            ShowFileError(static_cast<std::int16_t>(rc), false);
            return false;
        }
        icon = number;
        return true;
    }
    if (chosen == exportIt) {
        char fileName[16];
        // The remainder keeps the number to three digits and the name within DOS's eight
        // characters: icon 7 suggests ICON007.PNG, icon 1234 suggests ICON234.PNG.
        std::snprintf(fileName, sizeof fileName, "ICON%03d.PNG", icon % 1000);
        const PathString suggested = JoinPath(GetMenuDirectory().View(), fileName);
        PString<80> name = suggested.Str();
        if (!AskText("Export the icon to the file (.PNG: a picture):^" + name.Str(), name) || name.empty())
            return false;
        if (DosFileExists(name.View()) && !AskYesNo(-1, "Replace " + name.Str() + "?")) return false;
        const int rc = ExportIconFile(static_cast<std::int16_t>(icon), name.View());
        if (rc != DosOk) ShowFileError(static_cast<std::int16_t>(rc), false);
        // An export leaves the item's icon as it was, so the result is false even when the file
        // was written.
        return false;
    }
    // The editor changes its argument, so it gets a copy, and icon is set only after a save.
    std::int16_t k = static_cast<std::int16_t>(icon);
    if (!EditIconPicture(k, self)) return false;
    icon = k;
    return true;
}

}  // namespace

// RunIconTools returns from many places without closing its dialog; the one EndDialog here serves
// them all.
bool IconToolsCommand(int& icon, const MenuItem* self) {
    const bool changed = RunIconTools(icon, self);
    // The dialogs of the tools are cleared away before the caller draws its own again.
    if (DialogShown) EndDialog();
    return changed;
}

}  // namespace ovl
