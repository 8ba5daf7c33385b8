// The client field table as the program builds it without a catalog: every field and group,
// their order numbers, the EXIF tag index, the trees for the panes and pickers, the default
// columns and caption lines, and codes or groups outside the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <thread>

#include "browse/metadata_manager.h"
#include "browse/metadata_tables.h"
#include "resources/strings.h"

namespace {

// code, group, name id, flags, order, editor, read-only, column, item mask (the type of every
// built-in field is text until the catalog says otherwise).
struct Expected {
  // Group -1 marks a field that belongs to no group, as with codes 0 to 3.
  int code, group;
  // An id of 0 loads no string; the row then expects an empty name.
  unsigned nameId;
  // Order is one running count shared by fields and groups. Six fields come first (codes 4, 9, 28,
  // 18, 31, 19 take 0 to 5), then group 1 takes 6 and its remaining fields 7 to 17, group 3 takes
  // 18, and so on. Adding a field or group therefore shifts the order of whatever is numbered
  // after it.
  int flags, order, editor, readOnly, column, itemMask;
};
// clang-format off
constexpr Expected kBuiltIn[] = {
    {0, -1, 0, 0, 0, 0, 1, 0, 0x2},          {1, -1, 0, 0, 0, 0, 1, 0, 0x1},
    {2, -1, 0, 0, 0, 0, 1, 0, 0x10},         {3, -1, 0, 0, 0, 0, 1, 0, 0x8},
    {4, 1, 1172, 0x01, 0, 0, 0, 0, 0x4},     {5, 1, 1497, 0, 7, 0, 1, 0, 0},
    {6, 1, 1196, 0, 8, 0, 1, 0, 0},          {7, 1, 1325, 0, 9, 0, 1, 0, 0},
    {8, 1, 1173, 0x04, 10, 0, 1, 1, 0x10000}, {9, 1, 1179, 0x19, 1, 0, 1, 1, 0},
    {10, 1, 1174, 0x0D, 11, 1, 1, 0, 0x400},  {11, 1, 1175, 0x04, 12, 1, 1, 0, 0x800},
    {12, 1, 1176, 0x04, 13, 1, 1, 0, 0x1000}, {13, 1, 1177, 0x04, 14, 2, 0, 0, 0x20},
    {14, 1, 1178, 0x04, 15, 2, 0, 0, 0x40},   {15, 1, 1354, 0x04, 16, 2, 0, 0, 0x80},
    {16, 1, 1355, 0x04, 17, 2, 0, 0, 0x100},  {17, 2, 1191, 0x04, 29, 0, 0, 0, 0x800000},
    {18, 2, 1188, 0x14, 3, 1, 0, 0, 0x2000},  {19, 2, 1189, 0x0D, 5, 0, 0, 0, 0x400000},
    {20, 2, 1190, 0x04, 28, 0, 0, 0, 0x1000000}, {21, 2, 1192, 0x05, 30, 2, 0, 0, 0x2000000},
    {22, 2, 1193, 0x04, 31, 3, 0, 0, 0},      {23, 2, 1496, 0, 32, 0, 1, 0, 0},
    {24, 3, 1182, 0x04, 21, 0, 1, 1, 0x80000}, {25, 3, 1184, 0, 23, 0, 1, 1, 0x200},
    {26, 3, 1181, 0x04, 20, 0, 1, 1, 0x40000}, {27, 3, 1183, 0x04, 22, 0, 1, 1, 0x100000},
    {28, 3, 1185, 0x0D, 2, 2, 1, 0, 0x200000}, {29, 3, 1180, 0x04, 19, 0, 1, 1, 0x20000},
    {30, 3, 1186, 0, 24, 0, 1, 1, 0},         {31, 3, 1187, 0x19, 4, 0, 1, 1, 0},
    {32, 3, 1400, 0, 25, 0, 1, 1, 0},         {33, 3, 1404, 0, 26, 0, 1, 1, 0},
};

// The EXIF and media rows as listed for the decoders: code, tag, name id, class and W
// (listed when empty, editable) or E (editable).
const char* const kExifRows = R"(34 1 35001 0
35 5 35002 0
36 8 35003 0
37 11 35004 0
38 270 35005 2 W
39 271 35006 1 E
40 272 35007 1 E
41 274 35008 1
42 282 35009 1
43 283 35010 1
44 296 35011 1
45 305 35012 1
46 306 35013 1 E
47 315 35014 2 W
48 318 35015 2
49 319 35016 1
50 529 35017 1
51 531 35018 1
52 532 35019 1
53 33432 35020 2 W
54 33434 35021 2
55 33437 35022 2
56 34850 35023 2
57 34852 35024 2
58 34855 35025 2
59 34856 35026 2
60 36864 35027 7
61 36867 35028 2 W
62 36868 35029 2 E
63 37121 35030 2
64 37122 35031 2
65 37377 35032 2
66 37378 35033 2
67 37379 35034 2
68 37380 35035 2
69 37381 35036 2
70 37382 35037 2
71 37383 35038 2
72 37384 35039 2
73 37385 35040 2
74 37386 35041 2
75 37500 35042 7
76 37510 35043 2 W
77 37520 35044 2
78 37521 35045 2
79 37522 35046 2
80 40960 35047 7
81 40961 35048 2
82 40962 35049 2 E
83 40963 35050 2 E
84 40964 35051 2
85 40965 35052 2
86 41483 35053 2
87 41484 35054 2
88 41486 35055 2
89 41487 35056 2
90 41488 35057 2
91 41492 35058 2
92 41493 35059 2
93 41495 35060 2
94 41728 35061 7
95 41729 35062 2
96 41730 35063 2
97 37396 35124 2
98 41985 35128 2
99 41986 35115 2
100 41987 35116 2
101 41988 35117 2
102 41989 35118 2
103 41990 35125 2
104 41991 35119 2
105 41992 35120 2
106 41993 35121 2
107 41994 35126 2
108 41995 35127 2
109 41996 35122 2
110 42016 35123 2
111 45056 35064 7)";
// clang-format on

struct ExifExpected {
  // The tag is the key for index look-ups. A media field reports tag 0 itself, although its row
  // here carries the real key.
  int code, tag;
  unsigned nameId;
  // An index into the list in GroupOfClass, not a group number.
  int tagClass;
  // "W", "E" or empty. Empty means read-only and not listed when empty.
  std::string mark;
};

// Gives one row per code from 34 to 165 without a gap: 78 from the text, 30 for GPS, then 6 and 18
// media rows, 132 in all. The test checks that total first, so a line lost from the text shows up
// as a wrong count.
std::vector<ExifExpected> AllExifRows() {
  std::vector<ExifExpected> rows;
  // The text has no newline at its end, but getline still delivers the last line, so code 111 is
  // not lost.
  std::istringstream lines(kExifRows);
  for (std::string line; std::getline(lines, line);) {
    // Each line gets its own stream. A line without a mark has only four columns, so the fifth
    // read fails and leaves the mark empty; with a shared stream that failure would stop the
    // reading of the lines after it.
    std::istringstream in(line);
    ExifExpected row;
    in >> row.code >> row.tag >> row.nameId >> row.tagClass >> row.mark;
    rows.push_back(row);
  }
  // GPS: tags 45057 to 45086; names run on from 35065, the last four from 35497.
  for (int i = 0; i < 30; ++i)
    rows.push_back({112 + i, 45057 + i, unsigned(i < 26 ? 35065 + i : 35497 + i - 26), 3, ""});
  // Codes 142 to 147 with tags 61440 to 61445 and names 35091 to 35096.
  for (int i = 0; i < 6; ++i) rows.push_back({142 + i, 61440 + i, unsigned(35091 + i), 5, ""});
  // Codes 148 to 165 with tags 61696 to 61713. The names run on from the six rows above, but the
  // tags leave a gap after 61445.
  for (int i = 0; i < 18; ++i) rows.push_back({148 + i, 61696 + i, unsigned(35097 + i), 5, ""});
  return rows;
}

// Tags whose fields carry flags 0x02 instead of 0x06. Without the 0x04 bit, a tree built with mask
// 0x04 leaves such a field out, while one built with mask 0x02 still shows it.
const std::set<int> kEnumerated = {274,   531,   34850, 37121, 37383, 37384, 40961, 41488, 41495,
                                   41985, 41986, 41987, 41989, 41990, 41991, 41992, 41993, 41994,
                                   41996, 45086, 61440, 61443, 61444, 61704, 61705, 61710, 61711};

// The class must be 0 to 7, since the index is not checked. The mapping is not a plain offset:
// classes 0 to 4 give groups 6 to 10, class 5 gives group 5, and classes 6 and 7 give 11 and 12.
// No row uses class 4 or 6, which is why groups 10 and 11 have no members.
int GroupOfClass(int tagClass) {
  return std::vector<int>{6, 7, 8, 9, 10, 5, 11, 12}[std::size_t(tagClass)];
}

TEST(MetadataFields, BuiltInFieldsMatchTheTableRowByRow) {
  // Built without a database, so the fields keep their built-in text type and a field-set id of 0.
  CMetadataManager m;
  for (const Expected& e : kBuiltIn) {
    SCOPED_TRACE("code " + std::to_string(e.code));
    const MetadataField* f = m.GetField(0, e.code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(m.GetGroupOf(e.code), e.group);
    EXPECT_EQ(f->name, e.nameId ? resources::LoadString(e.nameId) : "");
    EXPECT_EQ(f->flags, e.flags);
    EXPECT_EQ(f->order, e.order);
    EXPECT_EQ(f->editorKind, e.editor);
    EXPECT_EQ(f->readOnly, e.readOnly);
    EXPECT_EQ(f->columnFlag, e.column);
    EXPECT_EQ(f->itemMask, e.itemMask);
    EXPECT_EQ(f->tag, 0);
    EXPECT_EQ(f->type, kMetaText);
    EXPECT_EQ(f->maxTextLength, 80);
    // Codes 0 to 3, the ones in no group, are also the ones not listed when empty.
    EXPECT_EQ(f->listedWhenEmpty, e.code >= 4 ? 1 : 0);
    EXPECT_EQ(f->fieldSetFieldId, 0);
  }
}

TEST(MetadataFields, ExifRowsMatchTheTagTable) {
  CMetadataManager m;
  const auto rows = AllExifRows();
  ASSERT_EQ(rows.size(), 132u);
  for (const ExifExpected& e : rows) {
    SCOPED_TRACE("code " + std::to_string(e.code));
    const MetadataField* f = m.GetField(0, e.code);
    ASSERT_NE(f, nullptr);
    // Class 5 rows follow different rules for tag and flags: the field's tag is 0 and its flags
    // are always 0x04.
    const bool media = e.tagClass == 5;
    EXPECT_EQ(m.GetGroupOf(e.code), GroupOfClass(e.tagClass));
    EXPECT_EQ(f->tag, media ? 0 : e.tag);
    // For example, tag 274 is enumerated and expects 0x02, tag 282 is not and expects 0x06, and
    // media tag 61441 expects 0x04.
    EXPECT_EQ(f->flags, media ? 0x04 : kEnumerated.count(e.tag) ? 0x02 : 0x06);
    EXPECT_EQ(f->listedWhenEmpty, e.mark == "W" ? 1 : 0);
    // Both marks make a field editable, but only "W" also lists it when it has no value.
    EXPECT_EQ(f->readOnly, e.mark.empty() ? 1 : 0);
    EXPECT_EQ(f->name, resources::LoadString(e.nameId));
    EXPECT_EQ(f->itemMask, e.code == 61 ? 0x4000 : 0);
    EXPECT_EQ(f->order, e.code + 8);  // after the 33 running numbers before the EXIF part
    // Every tag is found through the index, media tags too, whatever the table's order.
    int code = -1;
    ASSERT_TRUE(CMetadataManager::LookupExifTag(std::uint16_t(e.tag), code));
    EXPECT_EQ(code, e.code);
    ExifTagRow row{};
    ASSERT_TRUE(CMetadataManager::GetExifTagRow(std::uint16_t(e.tag), row));
    EXPECT_EQ(row.tagClass, e.tagClass);
  }
  // The index is static and needs no manager, so it is asked directly.
  int code = -1;
  // Mostly values next to real tags: 269 is one below 270, 37395 one below 37396, and 45087, 61446
  // and 61714 are each one past the end of a run. A search that settled for the nearest tag would
  // fail here.
  for (int missing : {0, 2, 269, 37395, 45087, 61446, 61714, 65535})
    EXPECT_FALSE(CMetadataManager::LookupExifTag(std::uint16_t(missing), code)) << missing;
}

TEST(MetadataFields, MakerNoteFieldsAndGroupsInCreationOrder) {
  CMetadataManager m;
  struct Maker {
    // The code range includes both ends, so group 13 has 186 - 166 + 1 = 21 fields.
    int group, first, last, groupOrder;
    // The names of the first two codes only, enough to show a table that is shifted by one.
    std::vector<unsigned> firstNames;
  };
  // Each group takes one order number and its fields the next ones. The last media field, code
  // 165, has 173, so group 13 gets 174 and its 21 fields 175 to 195; group 14 then starts at 196.
  const Maker makers[] = {{13, 166, 186, 174, {35421, 35458}},
                          {14, 187, 198, 196, {35454, 35453}},
                          {15, 199, 204, 209, {35471, 35415}},
                          {16, 205, 220, 216, {35453, 35363}},
                          {17, 221, 235, 233, {35453, 35461}}};
  const MetadataGroupInfo* groups = nullptr;
  int count = 0;
  ASSERT_TRUE(m.GetGroups(groups, count));
  // Must hold before the array is indexed, as the checks below read up to groups[17].
  ASSERT_EQ(count, 18);
  for (const Maker& k : makers) {
    SCOPED_TRACE("group " + std::to_string(k.group));
    EXPECT_EQ(groups[k.group].order, k.groupOrder);
    EXPECT_EQ(groups[k.group].kind, 4);
    std::vector<int> members;
    for (int code = k.first; code <= k.last; ++code) {
      members.push_back(code);
      const MetadataField* f = m.GetField(0, code);
      EXPECT_EQ(f->flags, 0x06);
      EXPECT_EQ(f->readOnly, 1);
      EXPECT_EQ(f->tag, 0);
      // Code 187, the first of group 14, gets 196 + 1 + 0 = 197, and its last, code 198, gets 208.
      EXPECT_EQ(f->order, k.groupOrder + 1 + code - k.first);
    }
    // Compares the sequence as well as the content, so members must be stored in ascending code
    // order here.
    EXPECT_EQ(groups[k.group].members, members);
    EXPECT_EQ(m.GetField(0, k.first)->name, resources::LoadString(k.firstNames[0]));
    EXPECT_EQ(m.GetField(0, k.first + 1)->name, resources::LoadString(k.firstNames[1]));
  }
  // The fixed groups: members in placing order, icons, kinds and running numbers.
  EXPECT_EQ(groups[0].kind, -1);
  // Groups form two levels: the root group 0 holds 1 to 5, and group 4 holds 6 to 17.
  EXPECT_EQ(groups[0].children, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(groups[2].members, (std::vector<int>{18, 19, 20, 17, 21, 22, 23}));
  // Member order is not the same as order number. Code 28 has order 2, yet it stands after code
  // 25, which has order 23.
  EXPECT_EQ(groups[3].members, (std::vector<int>{29, 26, 24, 27, 25, 28, 30, 31, 32, 33}));
  EXPECT_EQ(groups[4].children, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_TRUE(groups[10].members.empty());
  EXPECT_TRUE(groups[11].members.empty());
  // Group 3 is numbered before group 2. Groups 6 to 12 and then 5 take 34 to 41 in one block
  // before any of their fields, which is why the first EXIF field, code 34, has order 42.
  const std::pair<int, int> orders[] = {{1, 6},   {3, 18},  {2, 27},  {4, 33}, {6, 34},
                                        {10, 38}, {11, 39}, {12, 40}, {5, 41}};
  for (auto [group, order] : orders) EXPECT_EQ(groups[group].order, order) << group;
  const std::pair<int, unsigned> icons[] = {{1, 334}, {2, 335}, {3, 333}, {4, 333}, {5, 0}};
  for (auto [group, icon] : icons) EXPECT_EQ(groups[group].icon, icon) << group;
  EXPECT_EQ(groups[17].name, resources::LoadString(1305));
  EXPECT_EQ(groups[15].name, resources::LoadString(1306));
  // Every code is placed once, codes 0 to 3 nowhere.
  std::vector<int> placed;
  for (int g = 0; g < 18; ++g)
    placed.insert(placed.end(), groups[g].members.begin(), groups[g].members.end());
  // Members come out group by group, so they are sorted to compare with a plain run of codes.
  std::sort(placed.begin(), placed.end());
  std::vector<int> expected(232);
  // Codes 4 to 235 are 232 values. A code placed twice makes the list too long, and one left out
  // makes it too short or shifts it.
  for (int i = 0; i < 232; ++i) expected[std::size_t(i)] = i + 4;
  EXPECT_EQ(placed, expected);
}

TEST(MetadataFields, CodesAndGroupsOutsideTheTableGiveNothing) {
  CMetadataManager m;
  // Values no call here should write. They are read again at the end to prove that a failed
  // look-up leaves its output argument as it was.
  std::int64_t id = 7;
  std::string name = "kept";
  // Code 236 is one past the last field, and the extreme integers show that the range check holds
  // for any int.
  for (int code : {-1, 236, 1000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(m.GetField(0, code), nullptr);
    // There is no failure result for a type: an unknown code gets the fallback value 1.
    EXPECT_EQ(m.GetFieldType(0, code), 1);
    EXPECT_EQ(m.GetColumnFlag(0, code), 0);
    EXPECT_FALSE(m.GetFieldSetFieldId(0, code, id));
    EXPECT_FALSE(m.GetLookupListId(0, code, id));
    EXPECT_FALSE(m.GetFieldName(0, code, name));
    EXPECT_EQ(m.GetGroupOf(code), -1);
  }
  // Valid groups are 0 to 17, so 18 is the first one outside.
  for (int group : {-1, 18, 255, INT32_MIN}) {
    SCOPED_TRACE(group);
    EXPECT_FALSE(m.GetGroupId(group, id));
    EXPECT_FALSE(m.GetGroupName(group, name));
    MetadataFieldTree tree;
    // Here the group argument chooses where the tree starts. An unknown one must leave the root
    // without children, not even the empty node that a group without a table gets.
    m.BuildFieldTree(tree, 0, nullptr, 0, group, nullptr);
    EXPECT_EQ(tree.GetRoot()->firstChild, nullptr);
  }
  EXPECT_EQ(id, 7);
  EXPECT_EQ(name, "kept");
}

TEST(MetadataFields, FieldClassesAndSourceFields) {
  struct Case {
    int code;
    // The classes are independent of each other: code 4 is fixed, computed and a file system field
    // at once, while code 18 is none of them.
    bool fixed, computed, fileSystem, typeOrKb;
    // The order of the sources matters, as the vectors are compared whole. Code 5 shows that a
    // computed field may name no source.
    std::vector<int> sources;
  };
  const Case cases[] = {
      {4, true, true, true, false, {}},
      {5, false, true, false, false, {}},
      {7, true, true, false, true, {}},
      {8, true, false, true, false, {}},
      {9, true, true, false, true, {8}},
      {14, true, false, true, false, {}},
      {15, true, false, false, false, {}},
      {17, true, false, false, false, {}},
      {18, false, false, false, false, {}},
      {30, false, true, false, false, {26, 29, 24}},
      {31, false, true, false, false, {26, 29, 24, 27}},
      {32, false, true, false, false, {26, 29}},
      {33, false, true, false, false, {26, 29}},
      {3, false, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CMetadataManager::IsFixedField(c.code), c.fixed);
    EXPECT_EQ(CMetadataManager::IsComputedField(c.code), c.computed);
    EXPECT_EQ(CMetadataManager::IsFileSystemField(c.code), c.fileSystem);
    EXPECT_EQ(CMetadataManager::IsTypeOrKilobyteField(c.code), c.typeOrKb);
    // Filled with a stray value beforehand, so the comparison below also proves that the vector is
    // emptied when the call returns false.
    std::vector<int> sources = {99};
    EXPECT_EQ(CMetadataManager::GetSourceFields(c.code, sources), !c.sources.empty());
    EXPECT_EQ(sources, c.sources);
  }
}

TEST(MetadataFields, DefaultColumnsAndCaptionLines) {
  CMetadataManager m;
  browse::ColumnInfoTable columns;
  columns.ownsItems = 1;  // the caller owns the records made for it
  // The seven columns are the fields whose flags in kBuiltIn hold 0x01, in code order. Changing
  // that bit in a row means changing this list too.
  m.BuildDefaultColumns(columns);
  // Position is the field's order number, not the index of the column: code 10 is the third column
  // but has position 11.
  std::vector<std::array<int, 3>> got;
  for (int i = 0; i < columns.GetCount(); ++i)
    got.push_back({columns.GetAt(i)->tag, columns.GetAt(i)->group, columns.GetAt(i)->position});
  // File name, size in KB, modified date, caption, rating, image type, image content.
  EXPECT_EQ(
      got,
      (std::vector<std::array<int, 3>>{
          {4, 1, 0}, {9, 1, 1}, {10, 1, 11}, {19, 2, 5}, {21, 2, 30}, {28, 3, 2}, {31, 3, 4}}));

  browse::CTilesInfoTable tiles, thumbs;
  // Both tables own their records, as the column table above does.
  tiles.ownsItems = thumbs.ownsItems = 1;
  m.BuildDefaultTilesLines(tiles);
  m.BuildDefaultThumbnailLines(thumbs);
  // Also checks that each record takes one line, so both tables get that check.
  auto codes = [](const browse::CTilesInfoTable& t) {
    std::vector<int> out;
    for (int i = 0; i < t.GetCount(); ++i) {
      EXPECT_EQ(t.GetAt(i)->lines, 1);
      out.push_back(t.GetAt(i)->tag);
    }
    return out;
  };
  // These five codes are the ones with 0x08 in their flags; the three for thumbnails have 0x10.
  // Code 18 has 0x14, so it is a thumbnail line but no tile line.
  EXPECT_EQ(codes(tiles), (std::vector<int>{9, 10, 19, 28, 31}));
  // A thumbnail's date line is the catalog date: when the picture was taken.
  EXPECT_EQ(codes(thumbs), (std::vector<int>{9, 18, 31}));
}

TEST(MetadataFields, IsExifFormatTakesTheFormatsThatCarryExif) {
  // The keys must match exactly, including case: "JPG" is accepted, while "JPEG" and "jpg" below
  // are not.
  for (const char* f : {"JPG", "TIFF", "KTIF", "CTIF", "CRAW", "CRW", "CR2", "MRW", "PEF", "RAF",
                        "X3F", "NEF", "DCR", "ORF", "PH1T", "LRAW", "PRAW", "CNTX"})
    EXPECT_TRUE(CMetadataManager::IsExifFormat(FormatKey(f))) << f;
  for (const char* f : {"PNG", "GIF", "BMP", "JPEG", "TIF", "jpg", "WEBP"})
    EXPECT_FALSE(CMetadataManager::IsExifFormat(FormatKey(f))) << f;
  EXPECT_FALSE(CMetadataManager::IsExifFormat(1));
}

// ---------------------------------------------------------------- trees

// The groups of a tree in depth-first order, "(empty)" for a node without a table, with the
// codes each table kept.
std::string Describe(const MetadataFieldTree& tree, const CTree::Node* node = nullptr,
                     int depth = 0) {
  // Walks the children depth first and indents by one space per level. A line such as " 1[0]" is
  // group 1, one level down, with a table that kept no fields. A leaf adds nothing, because its
  // loop does not run.
  std::string out;
  // Null happens only on the outer call, since the recursion passes an existing child. The tree's
  // own root is never printed, so its children stand at depth 0.
  if (!node) node = tree.GetRoot();
  for (const CTree::Node* c = node->firstChild; c; c = c->nextSibling) {
    // The sibling links are typed as plain tree nodes; the cast is needed to reach the table,
    // which may be null.
    const auto* n = static_cast<const MetadataFieldTree::MetadataFieldTreeNode*>(c);
    out += std::string(std::size_t(depth), ' ');
    out += n->table ? std::to_string(n->table->GetGroupIndex()) : "(empty)";
    if (n->table) out += "[" + std::to_string(n->table->GetCount()) + "]";
    out += "\n" + Describe(tree, c, depth + 1);
  }
  return out;
}

TEST(MetadataFields, TreesKeepTheFieldsOfTheMask) {
  CMetadataManager m;
  // Mask 0x02 keeps the fields whose flags share that bit. The media fields have 0x04 only, so
  // group 5 ends as 5[0]; a group whose fields are all dropped still keeps its table.
  MetadataFieldTree properties;
  m.BuildFieldTree(properties, 0x02, nullptr, 0);
  // Groups 1 to 3 have no field for the properties pane; 10 and 11 have no members.
  // The whole tree hangs from one empty node for the root group.
  EXPECT_EQ(Describe(properties),
            "(empty)\n 1[0]\n 2[0]\n 3[0]\n 4[0]\n  6[4]\n  7[12]\n  8[57]\n  9[30]\n"
            "  (empty)\n  (empty)\n  12[5]\n  13[21]\n  14[12]\n  15[6]\n  16[16]\n  17[15]\n"
            " 5[0]\n");

  // Mask 0x04 drops the enumerated EXIF fields and brings in the media fields that the first tree
  // left out.
  MetadataFieldTree search;
  m.BuildFieldTree(search, 0x04, nullptr, 0);
  const auto* files = search.FindTable(1);
  ASSERT_NE(files, nullptr);
  // Codes 4 to 7 and 9 lack the 0x04 bit, which leaves 8 of the 13 fields of group 1.
  EXPECT_EQ(files->table->GetCount(), 8);  // size and codes 10 to 16
  EXPECT_EQ(files->table->GetGroupName(), resources::LoadString(1157));
  ASSERT_NE(search.FindField(5, 150), nullptr);
  EXPECT_EQ(search.FindField(5, 150)->code, 150);
  // Code 4 exists, but in group 1: the group and the code must both match.
  EXPECT_EQ(search.FindField(5, 4), nullptr);
  EXPECT_NE(search.FindField(3, 28), nullptr);
  EXPECT_EQ(search.FindField(3, 25), nullptr);  // the image flags are no criterion
  // A group without members gets a node but no table, so a search by group cannot find it.
  EXPECT_EQ(search.FindTable(10), nullptr);

  // Mask 0 turns filtering off, so even code 23, whose flags are 0, is kept and group 2 shows all
  // 7 members.
  MetadataFieldTree all;
  m.BuildFieldTree(all, 0, nullptr, 0);
  EXPECT_EQ(all.FindTable(2)->table->GetCount(), 7);
  EXPECT_EQ(all.FindTable(2)->table->GetAt(0)->code, 18);
}

TEST(MetadataFields, TreeWithoutTheExifGroupHangsItsChildrenFromTheRoot) {
  CMetadataManager m;  // no catalog: every group's definition id is 0
  // A list that holds no definition id of 0 drops every group but keeps the structure.
  const std::int64_t none[] = {99};
  // With a null list, as in the test before, no group is filtered; a list with a count keeps only
  // the groups whose definition id is in it.
  MetadataFieldTree tree;
  m.BuildFieldTree(tree, 0, none, 1);
  EXPECT_EQ(Describe(tree), "(empty)\n(empty)\n(empty)\n");  // the root group, 10 and 11
  // Without a catalog, 0 is the id of every group, so this list keeps them all and group 7 hangs
  // below group 4 again.
  const std::int64_t zero[] = {0};
  MetadataFieldTree kept;
  m.BuildFieldTree(kept, 0, zero, 1);
  ASSERT_NE(kept.FindTable(7), nullptr);
  EXPECT_EQ(kept.FindTable(7)->parent, kept.FindTable(4));
}

// ---------------------------------------------------------------- names

TEST(MetadataFields, DisplayNamesFindGroupsAndFieldsExactly) {
  CMetadataManager m;
  // Names are loaded from the same string resources the fields use, so the test does not depend on
  // their wording.
  const std::string files = resources::LoadString(1157);
  const std::string exifImage = resources::LoadString(1166);
  EXPECT_EQ(m.FindGroupByDisplayName(files), 1);
  EXPECT_EQ(m.FindGroupByDisplayName(resources::LoadString(1305)), 17);
  EXPECT_EQ(m.FindGroupByDisplayName("no such group"), -1);
  EXPECT_EQ(m.FindFieldByDisplayNames(files, resources::LoadString(1172)), 4);
  EXPECT_EQ(m.FindFieldByDisplayNames(resources::LoadString(1159), resources::LoadString(1185)),
            28);
  // The field's name with another group's name finds nothing.
  EXPECT_EQ(m.FindFieldByDisplayNames(exifImage, resources::LoadString(1172)), -1);
}

TEST(MetadataFields, MakerNoteNamesFindTheirFields) {
  // The rows of this maker lead to codes in group 16, which runs from 205 to 220.
  const auto nikon = MakerNoteRows(Maker::kNikon);
  int code = -1;
  // "focus" and "focus mode" are two rows: the name must match whole.
  ASSERT_TRUE(CMetadataManager::FindMakerNoteField(nikon.data(), int(nikon.size()),
                                                   resources::LoadString(35395), code));
  EXPECT_EQ(code, 215);
  ASSERT_TRUE(CMetadataManager::FindMakerNoteField(nikon.data(), int(nikon.size()),
                                                   resources::LoadString(35394), code));
  EXPECT_EQ(code, 210);
  // The same field name looked up among another maker's rows must not be found.
  const auto olympus = MakerNoteRows(Maker::kOlympus);
  EXPECT_FALSE(CMetadataManager::FindMakerNoteField(olympus.data(), int(olympus.size()),
                                                    resources::LoadString(35394), code));
  // A null table has to be refused even though the count claims 5 rows.
  EXPECT_FALSE(CMetadataManager::FindMakerNoteField(nullptr, 5, "x", code));
}

// Template expansion on several scanner threads at once is the first use of the name tables.
TEST(MetadataFields, FirstNameLookUpsOnManyThreadsAgree) {
  // One manager is shared by all the threads and is fully built before the first of them starts.
  CMetadataManager m;
  const std::string group = resources::LoadString(1159), field = resources::LoadString(1185);
  // -2 is no result of a look-up, so a slot that was never written stands out.
  std::vector<int> found(8, -2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // Each thread runs both look-ups, the tag index and the display names, so that their first
      // uses can overlap.
      int code = -1;
      CMetadataManager::LookupExifTag(37396, code);
      // Each thread writes only its own element, so no lock is needed. Both results are folded
      // into one number: 28 if both are right, 1028 if only the tag look-up went wrong.
      found[std::size_t(i)] = m.FindFieldByDisplayNames(group, field) + (code == 97 ? 0 : 1000);
    });
  // Every thread must have ended before the results are read, and a thread object destroyed while
  // still joinable would end the program.
  for (auto& t : threads) t.join();
  EXPECT_EQ(found, std::vector<int>(8, 28));
}

}  // namespace
