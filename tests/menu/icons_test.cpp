/*
 * Exercises the icon file and its cache against real files in the test folder, which the menu code
 * sees as drive C:. Each test writes an ICONS.DEF, opens it, and then works through
 * IconCacheFront, the head of a linked list kept in order of last use. FetchIcon brings an icon to
 * that front, and WriteIcon, ExportIcon and ImportIcon are judged by the front entry and the bytes
 * on disk. The file state, count and cache are globals, so an icon file has to be opened before
 * icons are fetched. The helpers build records whose origin can be told from one byte, and the
 * later tests damage image headers on purpose.
 */
#include "tests/support/menu_fixture.h"

#include "menu/default_icons.h"
#include "platform/graphics/graph.h"

namespace {

// An icon record whose every byte after the headers is the icon's number, to tell records apart.
std::string NumberedRecord(int n) {
    std::string r(IconRecordSize, static_cast<char>(n));
    // Both images start with a four-byte header, so the fill is overwritten at offset 0 and again
    // at IconImageSize. The bytes 31, 0, 31, 0 are width - 1 and height - 1 with the low byte
    // first, a 32 by 32 image. Without them the fill byte would serve as the size, and records
    // with large numbers would count as damaged.
    for (std::size_t half : {std::size_t(0), IconImageSize}) {
        r[half + 0] = 31;
        r[half + 1] = 0;
        r[half + 2] = 31;
        r[half + 3] = 0;
    }
    return r;
}

// Record i starts at i * IconRecordSize, so a record's position and its fill byte agree.
std::string IconFileOf(int records) {
    std::string s;
    for (int i = 0; i < records; ++i) s += NumberedRecord(i);
    return s;
}

// Byte 10 lies behind the four header bytes, so for a NumberedRecord it is the record's number.
// The front must not be null, so an icon has to be fetched first.
std::uint8_t FrontMark() { return IconCacheFront->Record.Picture[10]; }

// Blank means 30 by 30 pixels in both images, hence 29 in the low byte of each header word. A row
// is compared in groups of four bytes: FF FF FF FC has 30 one bits followed by two zero bits,
// which is one line of 30 pixels. The pattern is required up to the end of the image, not just for
// the 30 rows.
bool IsBlank(const IconCacheEntry& e) {
    for (const std::uint8_t* image : {e.Record.Picture, e.Record.Mask}) {
        if (image[0] != 29 || image[2] != 29) return false;
        for (std::size_t i = 4; i < IconImageSize; i += 4)
            if (image[i] != 0xFF || image[i + 1] != 0xFF || image[i + 2] != 0xFF || image[i + 3] != 0xFC) return false;
    }
    return true;
}

class IconsTest : public MenuDirTest {};

TEST_F(IconsTest, ANewFileHoldsTheDefaultIcon) {
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        // The second round needs a missing file again. Otherwise it would open the colour icon
        // left by the first round and never create the monochrome one.
        std::filesystem::remove(HostPath("ICONS.DEF"));
        ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 30, colour));
        EXPECT_EQ(IconFileOpen, 1);
        EXPECT_EQ(IconCount, 1);
        EXPECT_EQ(IconCacheEntries, 30);
        std::string file = ReadHost("ICONS.DEF");
        ASSERT_EQ(file.size(), IconRecordSize);
        const std::uint8_t* expected = colour ? DefaultColorIcon : DefaultMonoIcon;
        EXPECT_EQ(0, std::memcmp(file.data(), expected, IconRecordSize));
        CloseIconFile();
        EXPECT_EQ(IconFileOpen, 0);
        // Closing also gives up the cache, so the front pointer must not be used until a file is
        // opened and an icon fetched again.
        EXPECT_EQ(IconCacheFront, nullptr);
    }
}

TEST_F(IconsTest, CannotOpenOrCreate) {
    DosFaults faults;
    // With a read-only disk the missing file can't be created, so opening has to fail. The faults
    // are cleared before the next checks, which leaves the missing directory as the only cause of
    // the second failure.
    faults.ReadOnly = true;
    SetDosFaults(faults);
    EXPECT_FALSE(OpenIconFile("C:\\ICONS.DEF", 30, true));
    ClearDosFaults();
    EXPECT_FALSE(HostExists("ICONS.DEF"));
    EXPECT_FALSE(OpenIconFile("C:\\NODIR\\ICONS.DEF", 30, true));
}

TEST_F(IconsTest, CacheOrderReadsOnlyOnMisses) {
    WriteHost("ICONS.DEF", IconFileOf(10));
    // Three entries for the three icons fetched below: the cache is then full, and the next new
    // number must push one out.
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 3, true));
    EXPECT_EQ(IconCount, 10);
    for (int k : {5, 6, 7}) {
        FetchIcon(static_cast<std::int16_t>(k));
        EXPECT_EQ(IconCacheFront->Number, k);
        EXPECT_EQ(FrontMark(), k);
    }
    // Change record 5 on disk: a cache hit does not read it again.
    std::string file = ReadHost("ICONS.DEF");
    // The new record is as long as the old one, so the others keep their places. Its fill byte 55
    // would show up in FrontMark if the hit below went to the disk.
    file.replace(5 * IconRecordSize, IconRecordSize, NumberedRecord(55));
    WriteHost("ICONS.DEF", file);
    FetchIcon(5);
    EXPECT_EQ(FrontMark(), 5);
    // After 5, 6, 7 the order from the front is 7, 6, 5. The hit on 5 makes it 5, 7, 6, so 6 is
    // last and its entry is reused, giving 8, 5, 7.
    FetchIcon(8);  // replaces the least recently used entry, the one of 6
    std::vector<int> order;
    for (IconCacheEntry* e = IconCacheFront; e; e = e->Next) order.push_back(e->Number);
    EXPECT_EQ(order, (std::vector<int>{8, 5, 7}));
    EXPECT_EQ(FrontMark(), 8);
    // Links stay consistent both ways.
    EXPECT_EQ(IconCacheFront->Prev, nullptr);
    EXPECT_EQ(IconCacheFront->Next->Prev, IconCacheFront);
}

TEST_F(IconsTest, FetchingBeyondTheFileGivesABlankToAppend) {
    WriteHost("ICONS.DEF", IconFileOf(2));
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 4, true));
    // The file holds icons 0 and 1, so the next free number is 2, whatever larger number was asked
    // for.
    FetchIcon(40);  // above the count: numbered as the next new icon
    EXPECT_EQ(IconCacheFront->Number, 2);
    EXPECT_TRUE(IsBlank(*IconCacheFront));
    // Byte 100 of a blank picture is 0xFF, so 0x42 proves that the edited entry reached the file.
    // The picture comes first in a record, which puts the byte at 2 * IconRecordSize + 100.
    IconCacheFront->Record.Picture[100] = 0x42;
    // The entry's number equals the count, so the write appends a record and raises the count from
    // 2 to 3. The two records before it must stay byte for byte the same.
    WriteIcon(*IconCacheFront);
    EXPECT_EQ(IconCount, 3);
    EXPECT_EQ(IconFileOpen, 1);
    std::string file = ReadHost("ICONS.DEF");
    ASSERT_EQ(file.size(), 3 * IconRecordSize);
    EXPECT_EQ(static_cast<std::uint8_t>(file[2 * IconRecordSize + 100]), 0x42);
    EXPECT_EQ(file.substr(0, 2 * IconRecordSize), IconFileOf(2));

    // A negative number finds nothing: the front stays the icon used last.
    FetchIcon(1);
    FetchIcon(-4);
    EXPECT_EQ(IconCacheFront->Number, 1);
}

TEST_F(IconsTest, APartialLastRecordIsNotCounted) {
    // 500 bytes are less than one record, so only the two whole records count and the tail begins
    // exactly where icon 2 belongs.
    WriteHost("ICONS.DEF", IconFileOf(2) + std::string(500, 'x'));
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 4, true));
    EXPECT_EQ(IconCount, 2);
    FetchIcon(2);
    EXPECT_TRUE(IsBlank(*IconCacheFront));
    WriteIcon(*IconCacheFront);  // replaces the partial tail with a whole record
    EXPECT_EQ(IconCount, 3);
    EXPECT_EQ(ReadHost("ICONS.DEF").size(), 3 * IconRecordSize);
}

TEST_F(IconsTest, AFailedWriteLeavesNoHalfRecord) {
    WriteHost("ICONS.DEF", IconFileOf(2));
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 4, true));
    FetchIcon(2);
    DosFaults faults;
    // 600 bytes are more than one image but less than a whole record, so the write breaks off in
    // the middle. The file must then be cut back to its two old records, and the icon file counts
    // as closed.
    faults.DiskFullAfterBytes = 600;
    SetDosFaults(faults);
    WriteIcon(*IconCacheFront);
    ClearDosFaults();
    EXPECT_EQ(IconFileOpen, 0);
    EXPECT_EQ(ReadHost("ICONS.DEF"), IconFileOf(2));
    // Counted as not open: later writes do nothing, fetches use the cache only.
    WriteIcon(*IconCacheFront);
    EXPECT_EQ(ReadHost("ICONS.DEF"), IconFileOf(2));
    // Icon 0 was never fetched and is not in the cache. With the file closed it can't be read, so
    // the front stays at icon 2.
    FetchIcon(0);
    EXPECT_EQ(IconCacheFront->Number, 2);
}

TEST_F(IconsTest, CacheSize) {
    WriteHost("ICONS.DEF", IconFileOf(1));
    // A size of 0 is raised to 1, because FetchIcon needs at least one entry to put an icon in.
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 0, true));  // /I0
    EXPECT_EQ(IconCacheEntries, 1);
    FetchIcon(0);
    EXPECT_EQ(IconCacheFront->Number, 0);
    CloseIconFile();
    // Room for 40 entries and 200 asked: a quarter of what fits.
    SetHeapLimit(40 * sizeof(IconCacheEntry) + 10);
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 200, true));
    EXPECT_EQ(IconCacheEntries, 10);
    CloseIconFile();
    // All the cache memory must be back after closing, or the next opening would work out its size
    // from a smaller heap.
    EXPECT_GE(MaxAvail(), 40 * sizeof(IconCacheEntry));
    // Room for fewer than four: still one entry.
    SetHeapLimit(2 * sizeof(IconCacheEntry));
    // A quarter of two entries rounds down to 0, and the lower limit of one entry applies again.
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 30, true));
    EXPECT_EQ(IconCacheEntries, 1);
}

TEST_F(IconsTest, ExportAndImport) {
    WriteHost("ICONS.DEF", IconFileOf(4));
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 4, true));
    FetchIcon(3);
    int error = -1;
    // The exported file is the front icon's bare record, both images with their headers and
    // nothing added. The result code is returned and also stored in error.
    EXPECT_EQ(ExportIcon("C:\\ONE.ICO", error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadHost("ONE.ICO"), NumberedRecord(3));

    FetchIcon(1);
    EXPECT_EQ(ImportIcon("C:\\ONE.ICO", error), 0);
    EXPECT_EQ(IconCacheFront->Number, 1);  // the number stays, the pictures are the import's
    EXPECT_EQ(FrontMark(), 3);

    // 1000 bytes are less than a record. The import must see the whole record before it touches
    // the front entry, which is why the mark is still 3 afterwards.
    WriteHost("SHORT.ICO", std::string(1000, 'q'));
    EXPECT_EQ(ImportIcon("C:\\SHORT.ICO", error), DosReadError);
    EXPECT_EQ(FrontMark(), 3);  // unchanged by a failed import
    EXPECT_EQ(ImportIcon("C:\\NONE.ICO", error), DosFileNotFound);
    EXPECT_EQ(error, DosFileNotFound);
    EXPECT_EQ(ExportIcon("C:\\NODIR\\X.ICO", error), DosPathNotFound);
}

TEST_F(IconsTest, DrawingMasksTheBackground) {
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    // An icon: red on its left half, opaque there; transparent (picture 15, mask 0) on the right.
    SetFillStyle(SolidFill, Red);
    Bar(0, 0, 15, 31);
    SetFillStyle(SolidFill, White);
    Bar(16, 0, 31, 31);
    // The two images are captured from the screen with GetImage, so they have the layout of the
    // current graphics mode. The mask is white where the icon is opaque and black where the
    // background shows through.
    IconRecord icon;
    GetImage(0, 0, 31, 31, icon.Picture);
    SetFillStyle(SolidFill, White);
    Bar(0, 0, 15, 31);
    SetFillStyle(SolidFill, Black);
    Bar(16, 0, 31, 31);
    GetImage(0, 0, 31, 31, icon.Mask);
    WriteHost("ICONS.DEF", std::string(reinterpret_cast<const char*>(&icon), IconRecordSize));
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 4, true));

    SetFillStyle(SolidFill, Green);
    Bar(100, 100, 200, 200);
    // With the first pass, green 2 OR mask 15 gives 15, and AND picture 4 gives red. On the right
    // 2 OR 0 stays 2, and AND 15 leaves green. Column 15 of the icon is x = 135, the last red one,
    // and column 16 is x = 136.
    DrawIcon(0, 120, 120, true);
    EXPECT_EQ(GetPixel(121, 121), Red);
    EXPECT_EQ(GetPixel(135, 150), Red);
    EXPECT_EQ(GetPixel(136, 121), Green);
    EXPECT_EQ(GetPixel(151, 151), Green);
    EXPECT_EQ(GetPixel(119, 119), Green);
    // On a white background the and-pass alone gives the same picture.
    SetFillStyle(SolidFill, White);
    Bar(300, 100, 400, 200);
    DrawIcon(0, 320, 120, false);
    EXPECT_EQ(GetPixel(321, 121), Red);
    EXPECT_EQ(GetPixel(340, 121), White);
    CloseGraph();
}

// Header words (width - 1, height - 1) that a damaged record may carry, in either image.
struct Header {
    std::uint16_t WidthLess1, HeightLess1;
    bool Sound;
};
// Up to 31 in both words the image fits the space of a 32 by 32 one. 32 in either word is one too
// many. 0xFFFF would wrap to 0 if 1 were added in 16 bits, and 0x0100 has a low byte of 0, so a
// test of the low byte alone would let it pass.
constexpr Header Headers[] = {{31, 31, true},          {29, 29, true},     {0, 0, true},
                              {31, 0, true},           {32, 31, false},    {31, 32, false},
                              {0xFFFF, 0xFFFF, false}, {0xFFFF, 0, false}, {0, 0x0100, false}};

// half is 0 for the picture or IconImageSize for the mask. The words are stored low byte first, so
// 0x0100 becomes 0, 1. The record comes in by value, and the caller's copy stays as it was.
std::string WithHeader(std::string record, std::size_t half, Header h) {
    record[half + 0] = static_cast<char>(h.WidthLess1 & 0xFF);
    record[half + 1] = static_cast<char>(h.WidthLess1 >> 8);
    record[half + 2] = static_cast<char>(h.HeightLess1 & 0xFF);
    record[half + 3] = static_cast<char>(h.HeightLess1 >> 8);
    return record;
}

TEST_F(IconsTest, ADamagedRecordIsHeldAndDrawnAsTheBlankIcon) {
    // 16 colours and 2 colours: the icon's 32x32 area fits its 516 bytes in both.
    for (auto [driver, mode] : {std::pair{int(VGA), int(VGAHi)}, std::pair{int(CGA), int(CGAHi)}}) {
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
        for (const Header& h : Headers) {
            for (std::size_t half : {std::size_t(0), IconImageSize}) {
                SCOPED_TRACE(testing::Message() << "mode " << driver << "/" << mode << " header " << h.WidthLess1 << ","
                                                << h.HeightLess1 << " in the " << (half ? "mask" : "picture"));
                // The damaged record sits at the very end of the file, so that nothing behind it
                // would catch a read past it.
                WriteHost("ICONS.DEF", IconFileOf(2) + WithHeader(NumberedRecord(2), half, h));
                ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 3, true));
                SetFillStyle(SolidFill, Green);
                Bar(0, 0, GetMaxX(), GetMaxY());
                // Read back instead of compared with Green, because the two-colour mode can't show
                // that colour as such.
                const int background = GetPixel(0, 0);
                DrawIcon(2, GetMaxX() - 40, GetMaxY() - 40, true);
                EXPECT_EQ(IconCacheFront->Number, 2);
                // Holds for sound and damaged headers alike: a damaged record is replaced as a
                // whole by the blank one on its way into the cache, even if only one of its images
                // is bad. The number stays 2.
                EXPECT_EQ(IconRecordSound(IconCacheFront->Record), true);
                EXPECT_EQ(IsBlank(*IconCacheFront), !h.Sound);
                if (!h.Sound) {
                    // The blank icon: a white square, 30 pixels wide.
                    EXPECT_EQ(GetPixel(GetMaxX() - 40, GetMaxY() - 40), GetMaxColor());
                    EXPECT_EQ(GetPixel(GetMaxX() - 11, GetMaxY() - 11), GetMaxColor());
                    // The icon starts at GetMaxX() - 40, so its 30 columns end at GetMaxX() - 11
                    // and the next one is background. In a mode 640 pixels wide that is 599 to
                    // 628, with 629 untouched.
                    EXPECT_EQ(GetPixel(GetMaxX() - 10, GetMaxY() - 40), background);
                }
                CloseIconFile();
            }
        }
        CloseGraph();
    }
}

TEST_F(IconsTest, ADamagedForeignIconIsRefused) {
    WriteHost("ICONS.DEF", IconFileOf(2));
    ASSERT_TRUE(OpenIconFile("C:\\ICONS.DEF", 3, true));
    FetchIcon(1);
    for (const Header& h : Headers) {
        for (std::size_t half : {std::size_t(0), IconImageSize}) {
            SCOPED_TRACE(testing::Message() << h.WidthLess1 << "," << h.HeightLess1 << " at " << half);
            WriteHost("ONE.ICO", WithHeader(NumberedRecord(7), half, h));
            int error = -1;
            // Unlike a damaged record in the icon file, which turns into the blank icon, a damaged
            // import is rejected with an error code and the front icon stays.
            EXPECT_EQ(ImportIcon("C:\\ONE.ICO", error), h.Sound ? 0 : int(DosInvalidFormat));
            EXPECT_EQ(error, h.Sound ? 0 : int(DosInvalidFormat));
            EXPECT_EQ(FrontMark(), h.Sound ? 7 : 1) << "a refused file leaves the icon as it was";
            // Puts mark 1 back after a header that was accepted, so that the next refused one can
            // be told from an earlier import.
            WriteHost("ONE.ICO", NumberedRecord(1));
            ASSERT_EQ(ImportIcon("C:\\ONE.ICO", error), 0);
        }
    }
}

}  // namespace
