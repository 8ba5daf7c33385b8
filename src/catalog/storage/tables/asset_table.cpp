/*
 * Creates, opens, reads and writes the Asset table and keeps the field dictionary, field sets and
 * side tables in step with it. Creation fills one AssetSchema: names and field sets are
 * registered, each column is entered in the dictionary and described, and the Asset table is made
 * last. Opening fills sideTables_, keyed by table ID; the write and structure methods route each
 * field through it by sideTableId, where 0 means the Asset table. The row methods share the
 * engine's current row, so a seek has to come before a read or write.
 */
#include "catalog/storage/tables/asset_table.h"

#include <algorithm>
#include <cstdio>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_schema.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "xbase/codes.h"
#include "xbase/context.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace catalog {

// Places matter: CreateSideTables treats index 3 as the media table, and DefineSideColumns picks
// its field rows by index, with 4 and up going to the maker ranges. A name added or moved here
// needs the same change there.
const std::array<const char*, 9> CDBAssetTable::kSideTableNames = {
    "AssetExif",  "ExifImage",    "ExifGPS",    "AssetMedia", "MakerCanon",
    "MakerCasio", "MakerOlympus", "MakerNikon", "MakerFuji"};

// CreateFieldSets stores entry i with client ID i + 1, so "Exif Image Info" at index 7 is 8, the
// value of kExifImageInfo. Moving an entry would put fields into the wrong set.
const std::array<const char*, 17> CDBAssetTable::kFieldSetNames = {
    "File Properties",        "Zav Database Info",      "Image Attributes",
    "General Exif Data",      "Multimedia Attributes",  "Exif File Info",
    "Exif Camera Info",       "Exif Image Info",        "Exif GPS Info",
    "Exif Thumbnail Info",    "Exif Maker Notes",       "Exif Unknown",
    "Exif Canon Maker Notes", "Exif Casio Maker Notes", "Exif Olympus Maker Notes",
    "Exif Nikon Maker Notes", "Exif Fuji Maker Notes"};

namespace {

constexpr const char* kNameColumn = "NAME";
constexpr const char* kFolderColumn = "FOLDER_ID";
constexpr const char* kFolderTag = "F_ID_TAG";
constexpr const char* kFileTypeColumn = "FILE_TP_ID";
// GetImageTypeItem uses this list ID as it stands, so the IMAGE_TYPE row must stay ahead of the
// other rows of kAssetColumns that make a list.
constexpr int kImageTypeList = 1;  // the first list a catalog makes
constexpr int kKeywordDisplay = 22654;

// Built-in field sets by client ID.
constexpr int kFileProperties = 1;
constexpr int kDatabaseInfo = 2;
constexpr int kImageAttributes = 3;
constexpr int kExifImageInfo = 8;

// Chooses which list BuildSchema makes for a column; kNone leaves the field's list ID as
// ColumnDefinition sets it.
enum class BuiltInList { kNone, kImageType, kRating, kKeyword };

struct AssetColumn {
  const char* name;  // null: a field without a column (the keyword list)
  std::int32_t type;
  std::int32_t client;
  int display;
  int fieldSet;
  BuiltInList list = BuiltInList::kNone;
  // Gives the column a tag under the column's own name. GetIdColumn finds these again through the
  // dictionary's indexed flag.
  bool indexed = false;
  std::int32_t size = 0;
  const char* tag = nullptr;  // a tag of its own besides the indexed ones
};

// NAME is not among the rows, because BuildSchema puts it in directly. Field set 0 stands for no
// built-in set. The two rows with a tag of their own have indexed false, and GetIdColumn lists
// their tags by hand, so a new tag of that sort has to be added there too.
constexpr AssetColumn kAssetColumns[] = {
    {kFolderColumn, kFieldInt64, 0, 22628, 0, BuiltInList::kNone, false, 8, kFolderTag},
    {kFileTypeColumn, kFieldInt64, 1, 22629, 0, BuiltInList::kNone, false, 8, "FTYPID_TAG"},
    {"SIZE", kFieldDouble, 8, 22636, kFileProperties},
    {"WIDTH", kFieldInt, 29, 22638, kImageAttributes},
    {"HEIGHT", kFieldInt, 26, 22637, kImageAttributes},
    {"BPP", kFieldInt, 24, 22639, kImageAttributes},
    {"IMAGE_TYPE", kFieldID, 28, 22655, kImageAttributes, BuiltInList::kImageType, true},
    {"NUM_PAGES", kFieldInt, 27, 22640, kImageAttributes},
    {"ISREADONLY", kFieldBool, 13, 22641, kFileProperties},
    {"ISHIDDEN", kFieldBool, 14, 22642, kFileProperties},
    {"HASASAUDIO", kFieldBool, 15, 22653, kFileProperties},
    {"HASEMCPROF", kFieldBool, 16, 22660, kFileProperties},
    {"HASEXIFSCN", kFieldBool, 0, 22750, 0},
    {"SORT_ORDER", kFieldInt, 2, 22631, kDatabaseInfo, BuiltInList::kNone, true},
    {"CAPTION", kFieldMemo, 19, 22643, kDatabaseInfo},
    {"RATING", kFieldInt, 21, 22646, kDatabaseInfo, BuiltInList::kRating, true},
    {"NOTES", kFieldMemo, 20, 22644, kDatabaseInfo},
    {"AUTHOR", kFieldMemo, 17, 22645, kDatabaseInfo},
    {nullptr, kFieldIDList, 22, kKeywordDisplay, kDatabaseInfo, BuiltInList::kKeyword},
    {"FTMODIFIED", kFieldDateTime, 10, 22647, kFileProperties, BuiltInList::kNone, true},
    {"FTCREATED", kFieldDateTime, 11, 22650, kFileProperties, BuiltInList::kNone, true},
    {"FTACCESSED", kFieldDateTime, 12, 22651, kFileProperties, BuiltInList::kNone, true},
    {"ZAVDATE", kFieldDateTime, 18, 22648, kDatabaseInfo, BuiltInList::kNone, true},
    {"EXIFDATE", kFieldDateTime, 61, 22649, kExifImageInfo, BuiltInList::kNone, true},
    {"LMTSCNCMPL", kFieldDateTime, 0, 22747, 0},
    {"RECCREDATE", kFieldDateTime, 0, 22753, 0, BuiltInList::kNone, true},
    {"CRC", kFieldInt, 3, 22630, kDatabaseInfo},
    {"ATTRS", kFieldInt, 25, 22652, kImageAttributes},
};

// The engine's column names are at most this long.
constexpr std::size_t kMaxColumnName = 10;

// Name and expression are both the bare column name, so GetIdColumn can rebuild the tag from a
// dictionary record alone.
xbase::TagInfo ColumnTag(const std::string& column) {
  return {column, column, "", false, false};
}

// A display name the field dictionary does not hold yet: texts that two fields share get
// a number after the later ones.
std::string UniqueDisplayName(std::set<std::string>& used, const std::string& text) {
  // Three fields with the text "Date" become "Date", "Date (2)" and "Date (3)". The result goes
  // into the set, so a numbered name is taken for later fields as well.
  std::string name = text;
  for (int n = 2; used.count(name); ++n) name = text + " (" + std::to_string(n) + ")";
  used.insert(name);
  return name;
}

// The leading dot covers "." and "..", a slash would lead into another folder, and a null byte
// would cut the name short where it is handed on as a C string.
bool IsPlainTableName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

// NameKey repeats this expression in code, over the padded column. The two must change together,
// or FindByName will seek keys that the tag does not hold.
std::string CDBAssetTable::NameTagExpression() {
  char expr[64];
  std::snprintf(expr, sizeof expr, "UPPER(LEFT(%s, %d))", kNameColumn, kNameKeyChars);
  return expr;
}

// ---------------------------------------------------------------- columns of a field

int DescribeFieldColumns(const CDBFieldSetFieldRec& f, bool atCreation, xbase::FieldList& out) {
  // Appends the engine columns of one field: none for an ID list, three for a rational, one for
  // the other types. At creation the widths are fixed here for most types; later the integer and
  // double widths come from the field's record. A column name must have 1 to 10 bytes, except for
  // an ID list, which needs none.
  const std::string& name = f.columnName;
  if (f.dataType != kFieldIDList && (name.empty() || name.size() > kMaxColumnName))
    return kDbInvalidArg;
  switch (f.dataType) {
    case kFieldInt:
      out.push_back({name, xbase::kTypeInteger, atCreation ? 10 : f.size});
      return kDbOk;
    case kFieldInt64:
    case kFieldID:
      out.push_back({name, xbase::kTypeDouble, 8});
      return kDbOk;
    case kFieldDouble:
      out.push_back({name, xbase::kTypeDouble, atCreation ? 8 : f.size, f.decimals});
      return kDbOk;
    case kFieldBool:
      out.push_back({name, xbase::kTypeInteger, 4});
      return kDbOk;
    case kFieldDateTime:
      out.push_back({name, xbase::kTypeDateTime, 8});
      return kDbOk;
    case kFieldString:
      // The column has two bytes for each unit of size: a size of 50 makes 100 bytes, and the
      // largest allowed, 32767, makes 65534.
      if (f.size <= 0 || f.size > 32767) return kDbInvalidArg;
      out.push_back({name, xbase::kTypeText, 2 * f.size});
      return kDbOk;
    case kFieldMemo:
      out.push_back({name, xbase::kTypeMemo, 4});
      return kDbOk;
    case kFieldBinary:
      out.push_back({name, xbase::kTypeBinaryMemo, 4});
      return kDbOk;
    // An ID list has no column in any table; its values are rows of the lookup value item table.
    case kFieldIDList:
      return kDbOk;
    // Eight bytes is the longest name that passes: 8 + 2 = 10. A name of 9 would make 11 and is
    // refused before any of the three columns is appended.
    case kFieldRational:
      // The companions are named after the column: a name too long to take "-N" would be
      // cut by the engine onto another column's name.
      if (name.size() + 2 > kMaxColumnName) return kDbInvalidArg;
      out.push_back({name, xbase::kTypeDouble, atCreation ? 8 : 0, atCreation ? 6 : 0});
      // DropFieldSetColumns builds the same two names from the column name, so the suffixes must
      // agree with those there.
      out.push_back({name + "-N", xbase::kTypeInteger, 10});
      out.push_back({name + "-D", xbase::kTypeInteger, 10});
      return kDbOk;
    default:
      return kDbInvalidArg;
  }
}

// ---------------------------------------------------------------- object

// Browsing a folder seeks the folder tag as often as lookups seek the ID tag: both are
// sized into the index cache when the table opens.
CDBAssetTable::CDBAssetTable(CDBConnectionCore* core) : CDBTableBase(core) {
  hotTag_ = kFolderTag;
}

CDBAssetTable::~CDBAssetTable() {
  // Closing has to happen here: when the base destructor runs, sideTables_ is already gone and
  // this class's Close can no longer be reached by a virtual call.
  CDBAssetTable::Close();
}

CDBLookupValueItemTable* CDBAssetTable::ValueItems() const {
  return static_cast<CDBLookupValueItemTable*>(Catalogued(TableSlot::kLookupValueItem));
}

CDBIDVector& CDBAssetTable::RescanList() {
  // The list is made on first use, so a table that never asks for it never allocates it. The table
  // owns it.
  if (!rescan_) rescan_ = std::make_unique<CDBIDVector>();
  return *rescan_;
}

// ---------------------------------------------------------------- creation

int CDBAssetTable::CreateNamed(const std::string& name, int flags) {
  CDBCatalog* catalog = Core() ? Core()->GetCatalog() : nullptr;
  if (!catalog) return kDbNotOpen;
  AssetSchema s;
  // The side table names come first because CreateSideTables looks up their IDs, and each side
  // field's record carries such an ID.
  if (const int rc = RegisterSideTables(); rc != kDbOk) return rc;
  s.fieldTable = static_cast<CDBFieldSetFieldTable*>(Catalogued(TableSlot::kFieldSetField));
  s.lists = static_cast<CDBLookupListTable*>(Catalogued(TableSlot::kLookupList));
  if (!s.fieldTable || !s.lists) return kDbNoTable;
  // The tables that creation writes to are opened if they are not open yet. The list item table
  // may be absent at this point; the other two were checked above.
  for (CDBTableBase* t :
       {static_cast<CDBTableBase*>(s.fieldTable), static_cast<CDBTableBase*>(s.lists),
        Catalogued(TableSlot::kLookupListItem)})
    if (t && !t->IsOpen())
      if (const int rc = t->Open(false); rc != kDbOk) return rc;
  if (CDBTableBase* join = Catalogued(TableSlot::kJoinFieldDefn)) {
    if (!join->IsOpen())
      if (const int rc = join->Open(false); rc != kDbOk) return rc;
    // The cast gives null when the join table does not offer the writer interface. AddSchemaColumn
    // then registers the fields without placing them in their sets.
    s.join = dynamic_cast<FieldSetJoinWriter*>(join);
  }
  if (const int rc = CreateFieldSets(s); rc != kDbOk) return rc;
  if (const int rc = BuildSchema(s); rc != kDbOk) return rc;
  // The Asset table's columns are described; the side tables reuse the lists.
  const xbase::FieldList fields = std::move(s.fields);
  const xbase::TagList tags = std::move(s.tags);
  // A catalog whose side tables could not be made would fail every metadata write later:
  // it is no catalog at all.
  if (const int rc = CreateSideTables(s); rc != kDbOk) return rc;
  // The Asset table is made last, so a failure in any step above returns before it exists.
  return CreateTable(kIdColumn, &fields, &tags, name.c_str(), flags);
}

int CDBAssetTable::RegisterSideTables() {
  CDBFieldSetTableTable* names = Core()->GetCatalog()->GetFieldSetTableTable();
  if (!names) return kDbNoTable;
  if (!names->IsOpen())
    if (const int rc = names->Open(false); rc != kDbOk) return rc;
  // The ID each record gets is the one that fields carry as sideTableId and that OpenSideTables
  // uses as its key.
  for (const char* n : kSideTableNames) {
    CDBFieldSetTableRec rec;
    rec.name = n;
    if (const int rc = names->AddRecord(rec); rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CDBAssetTable::CreateFieldSets(AssetSchema& s) {
  auto* sets = static_cast<CDBFieldSetDefnTable*>(Catalogued(TableSlot::kFieldSetDefn));
  if (!sets) return kDbNoTable;
  if (!sets->IsOpen())
    if (const int rc = sets->Open(false); rc != kDbOk) return rc;
  for (std::size_t i = 0; i < kFieldSetNames.size(); ++i) {
    CDBFieldSetDefnRec rec;
    rec.name = kFieldSetNames[i];
    rec.clientId = std::int32_t(i + 1);
    if (const int rc = sets->AddRecord(rec); rc != kDbOk) return rc;
    // The new record's ID is kept by position, because the joins made in AddSchemaColumn need the
    // ID of the set and not its client number.
    s.fieldSets[i] = rec.id;
  }
  return kDbOk;
}

int CDBAssetTable::BuildSchema(AssetSchema& s) {
  // The name column and its tag go straight into the schema, without a dictionary record. Code
  // that goes through the dictionary therefore does not meet NAME as a field.
  s.fields.push_back({kNameColumn, xbase::kTypeText, kNameWidth});
  s.tags.push_back({kNameTag, NameTagExpression(), "", false, false});
  for (const AssetColumn& c : kAssetColumns) {
    ColumnDefinition def;
    int rc = kDbOk;
    // Any list is made before the field is registered, because def.listId is copied into the
    // dictionary record by AddSchemaColumn.
    switch (c.list) {
      case BuiltInList::kImageType:
        rc = s.lists->AddImageTypeList(def.listId);
        break;
      case BuiltInList::kRating:
        rc = s.lists->AddRatingList(def.listId);
        break;
      case BuiltInList::kKeyword:
        rc = s.lists->AddKeywordList(def.listId);
        break;
      case BuiltInList::kNone:
        break;
    }
    if (rc != kDbOk) return rc;
    def.clientId = c.client;
    def.dataType = c.type;
    def.displayId = c.display;
    // The keyword field has a null name, from which a string cannot be assigned; its column name
    // stays empty.
    if (c.name) def.columnName = c.name;
    def.fieldSetId = s.FieldSet(c.fieldSet);
    def.size = c.size;
    def.indexed = c.indexed;
    if ((rc = AddSchemaColumn(s, def)) != kDbOk) return rc;
    // This adds tags such as F_ID_TAG over FOLDER_ID, whose names differ from their columns.
    if (c.tag) s.tags.push_back({c.tag, c.name, "", false, false});
  }
  return kDbOk;
}

// Registers one field and describes its columns, for the Asset table and the side tables alike.
// The dictionary record comes first: its ID is needed for the join, and DescribeFieldColumns
// refuses an empty column name for all but ID lists, so a field that came without a name must have
// one by then.
int CDBAssetTable::AddSchemaColumn(AssetSchema& s, const ColumnDefinition& def) {
  CDBFieldSetFieldRec rec;
  rec.columnName = def.columnName;
  rec.displayName = UniqueDisplayName(
      s.displayNames,
      def.displayText.empty() ? resources::LoadString(UINT(def.displayId)) : def.displayText);
  rec.clientId = def.clientId;
  rec.dataType = def.dataType;
  rec.lookupListId = def.listId;
  rec.relatedId = 0;
  rec.sideTableId = def.sideTableId;
  rec.size = def.size;
  rec.decimals = def.decimals;
  rec.attrs = def.attrs;
  // GetIdColumn and AddFieldSetColumns test for exactly 1, so the unset value counts as not
  // indexed.
  rec.indexed = def.indexed ? 1 : kFlagUnset;
  if (const int rc = s.fieldTable->AddRecord(rec, def.columnName.empty()); rc != kDbOk) return rc;
  if (const int rc = DescribeFieldColumns(rec, true, s.fields); rc != kDbOk) return rc;
  // An ID list is left out because it has no column for a tag to stand on.
  if (def.indexed && rec.dataType != kFieldIDList) s.tags.push_back(ColumnTag(rec.columnName));
  // The field's place in its field set: a field missing from its set would be missing from
  // every view of the set.
  if (def.fieldSetId != 0 && s.join)
    return s.join->AddFieldJoin(rec.id, def.fieldSetId, def.sideTableId);
  return kDbOk;
}

int CDBAssetTable::CreateEmptyCopyWithAutoIDs(const std::string& path, bool closeAfter) {
  return CreateEmptyCopyNumbered(path, closeAfter, kIdColumn);
}

// ---------------------------------------------------------------- open and close

int CDBAssetTable::Open(bool rebuildRequest) {
  // The keyword field's ID belongs to the catalog being opened, so a cached one is dropped and
  // KeywordFieldId looks it up again.
  keywordFieldId_ = 0;
  if (const int rc = OpenTable(kName, rebuildRequest); rc != kDbOk) return rc;
  return OpenSideTables();
}

int CDBAssetTable::OpenSideTables() {
  // On a repeated open the side table objects are kept and opened again under their own names, so
  // pointers to them stay good. Their results are not looked at: one that stays closed does not
  // fail the Asset table.
  if (!sideTables_.empty()) {
    for (auto& [id, side] : sideTables_) side->OpenTable(side->TableName(), false);
    return kDbOk;
  }
  CDBFieldSetTableTable* names = Core()->GetCatalog()->GetFieldSetTableTable();
  if (!names) return kDbNoTable;
  if (!names->IsOpen())
    if (const int rc = names->Open(false); rc != kDbOk) return rc;
  foundation::CollectionClass<CDBFieldSetTableRec> rows;
  // The result is returned only after the loop, so the rows that were read still get their side
  // tables when the list reports a failure.
  const int rc = names->GetAll(rows);
  for (auto* r = rows.GetFirst(); r; r = rows.GetNext()) {
    // The names come from the catalog's files: only a plain name in the catalog folder is
    // opened, never a path that leads elsewhere.
    if (!IsPlainTableName(r->name)) continue;
    auto side = std::make_unique<CDBFieldSetSideTable>(Core());
    // A side table that cannot be opened stays listed: its writes answer that it is closed.
    side->OpenTable(r->name, false);
    sideTables_[r->id] = std::move(side);
  }
  return rc;
}

int CDBAssetTable::Close() {
  // The side tables are closed and dropped before the Asset table itself. Clearing the map ends
  // every pointer SideTable has given out, and makes the next Open read the list of names afresh.
  for (auto& [id, side] : sideTables_) side->Close();
  sideTables_.clear();
  keywordFieldId_ = 0;
  return CDBTableBase::Close();
}

// Names the ID column and the tags from which the index can be built again. The three fixed tags
// must match those BuildSchema creates; the rest come from the dictionary, so tags of fields added
// later are included.
int CDBAssetTable::GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string&) {
  tags.push_back({kNameTag, NameTagExpression(), "", false, false});
  tags.push_back({kFolderTag, kFolderColumn, "", false, false});
  tags.push_back({"FTYPID_TAG", kFileTypeColumn, "", false, false});
  idColumn = kIdColumn;
  auto* fields = static_cast<CDBFieldSetFieldTable*>(Catalogued(TableSlot::kFieldSetField));
  if (!fields) return kDbNoTable;
  if (!fields->IsOpen())
    if (const int rc = fields->Open(false); rc != kDbOk) return rc;
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  const int rc = fields->GetAll(all);
  // Fields of side tables are passed over, since their columns are not in this table, and so are
  // ID lists and fields without a column name.
  for (const CDBFieldSetFieldRec* f = all.GetFirst(); f; f = all.GetNext())
    if (f->indexed == 1 && f->sideTableId == 0 && f->dataType != kFieldIDList &&
        !f->columnName.empty())
      tags.push_back(ColumnTag(f->columnName));
  return rc;
}

int CDBAssetTable::AppendFromRecord(CDBTableBase* source, std::int64_t& newId) {
  const int rc = AppendCopy(source);
  // The ID is read while the new row is still current and locked. On a failure newId keeps the
  // value the caller gave it.
  if (rc == kDbOk) newId = GetInt64(kIdColumn);
  return UnlockAll(rc);
}

// ---------------------------------------------------------------- rows

int CDBAssetTable::SeekAsset(std::int64_t assetId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // The tag is chosen before the seek, because other methods leave a different one selected, as
  // FindByName does with the name tag.
  int rc = t->SelectTag(kIdNdTag);
  if (rc == 0) rc = SeekID(assetId);
  // Two kinds of miss are told apart: a code that MapResult counts as an error goes out as that
  // error, and any other nonzero code means the seek did not land on the ID.
  if (const int m = MapResult(rc); m != kDbOk) return m;
  return rc == 0 ? kDbOk : kDbNotFound;
}

std::string CDBAssetTable::StoredName(std::string_view name) {
  // Cut to the column as it is written, without the blanks a read leaves off.
  const std::string escaped = folder_path::StoredFileName(name);
  // The cut is made in bytes at kNameWidth, after escaping, since escaping may lengthen a name.
  // Names that differ only past that width are the same name to the table.
  std::string stored(xbase::CutUtf8(escaped, kNameWidth));
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  return stored;
}

std::string CDBAssetTable::NameKey(std::string_view name) {
  // The name as its column holds it, then the tag's expression over that.
  const std::string escaped = folder_path::StoredFileName(name);
  std::string column(xbase::CutUtf8(escaped, kNameWidth));
  // The column is padded to its full width before the first characters are taken, because the
  // tag's LEFT works on the padded column. A short name such as "a.jpg" thus gives a key with
  // blanks behind it.
  column.resize(kNameWidth, ' ');
  std::string key = platform::FoldCase(platform::utf8::Left(column, kNameKeyChars));
  // Folding can change the number of bytes, so the key is cut once more without splitting a
  // character and then padded to the same width as the column.
  key.resize(xbase::CutUtf8(key, kNameWidth).size());
  key.resize(kNameWidth, ' ');
  return key;
}

int CDBAssetTable::FindByName(std::int64_t folderId, std::string_view name, std::int64_t& assetId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kNameTag);
  // A missing name tag gets a code of its own, apart from a name that is not there.
  if (rc == xbase::kNoTag) return kDbNoTag;
  const std::string key = NameKey(name);
  // The tag folds case and holds the first characters only: it finds the candidates, and
  // the name as the column holds it decides, with its case (Linux tells "IMG_1.JPG" from
  // "img_1.jpg").
  const std::string wanted = StoredName(name);
  // Many rows can share a key, as the same file name occurs in many folders, so the walk goes on
  // until a row passes all the tests below. On a match that row stays current, and assetId is set
  // only then.
  for (rc = t->Seek(key); rc == xbase::kSuccess; rc = t->SeekNext(key)) {
    if (t->Deleted()) continue;
    if (GetInt64(kFolderColumn) != folderId) continue;
    if (GetString(kNameColumn) != wanted) continue;
    assetId = GetInt64(kIdColumn);
    return kDbOk;
  }
  // These two codes mean that the walk ran past the last row with the key, which is a plain miss.
  // Any other code is an engine error.
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbNotFound;
  return MapResult(rc);
}

int CDBAssetTable::SetAssetFolder(std::int64_t assetId, std::int64_t folderId) {
  if (const int rc = SeekAsset(assetId); rc != kDbOk) return rc;
  xbase::Table* t = GetDataHandle();
  // The row number is taken before the reference check, so that the row can be found again after
  // it.
  const std::int64_t row = t->RecNo();
  // The folder is checked before the lock is taken, so a refused folder leaves nothing to release.
  if (const int rc = CheckReference(Catalogued(TableSlot::kFolder), folderId); rc != kDbOk)
    return rc;
  // The reference check may have moved this table's row (both live in one catalog).
  if (const int rc = MapResult(t->Go(row)); rc != kDbOk) return rc;
  if (const int rc = LockRecord(row); rc != kDbOk) return rc;
  // UnlockAll takes the result of the write, so the lock is released whether or not the write
  // succeeded.
  return UnlockAll(SetInt64(kFolderColumn, folderId));
}

int CDBAssetTable::ReadBasic(CDBAssetRec& rec) {
  // This form looks the columns up by name on each call. A loop over many rows can call
  // FindBasicColumns once and use the other overload.
  return ReadBasic(rec, FindBasicColumns());
}

CDBAssetTable::BasicColumns CDBAssetTable::FindBasicColumns() const {
  // The order must be that of the members of BasicColumns. The handles do not outlast a change of
  // structure, so they have to be fetched again after columns are added or dropped.
  return {GetField(kIdColumn),   GetField(kFolderColumn), GetField(kFileTypeColumn),
          GetField(kNameColumn), GetField("SORT_ORDER"),  GetField(kTsColumn)};
}

int CDBAssetTable::ReadBasic(CDBAssetRec& rec, const BasicColumns& c) {
  rec.id = Int64Of(c.id);
  rec.folderId = Int64Of(c.folder);
  rec.fileTypeId = Int64Of(c.fileType);
  // Names are stored in an escaped form; this turns the column's text back into the file name.
  rec.name = folder_path::NativeFileName(StringOf(c.name));
  rec.sortOrder = IntOf(c.sortOrder);
  DateTimeOf(c.ts, rec.ts);
  return kDbOk;
}

int CDBAssetTable::KeywordFieldId(std::int64_t& id) {
  // Zero means not looked up yet. A failed lookup leaves it zero, so the next call tries again,
  // and the caller's id is not touched.
  if (keywordFieldId_ == 0) {
    auto* fields = static_cast<CDBFieldSetFieldTable*>(Catalogued(TableSlot::kFieldSetField));
    if (!fields) return kDbNoTable;
    CDBFieldSetFieldRec rec;
    const int rc = fields->GetRecordByDisplayName(resources::LoadString(kKeywordDisplay), rec);
    if (rc != kDbOk) return rc;
    keywordFieldId_ = rec.id;
  }
  id = keywordFieldId_;
  return kDbOk;
}

// Reads the current row, so the caller must have sought the asset. The ID and the time stamp are
// read whatever the mask says; members whose bit is not set keep their old values. An early error
// returns before columnMask is updated, although some members may already have changed.
int CDBAssetTable::ReadColumns(CDBAssetRec& rec, std::uint32_t mask, int categoryOption) {
  namespace c = asset_column;
  if (!IsOpen()) return kDbNotOpen;
  rec.id = GetInt64(kIdColumn);
  GetDateTime(rec.ts);
  auto byte = [&](const char* column) { return std::uint8_t(GetInt(column)); };
  if (mask & c::kFileType) rec.fileTypeId = GetInt64(kFileTypeColumn);
  if (mask & c::kFolder) rec.folderId = GetInt64(kFolderColumn);
  if (mask & c::kName) rec.name = folder_path::NativeFileName(GetString(kNameColumn));
  if (mask & c::kCrc) rec.crc = GetInt("CRC");
  if (mask & c::kSortOrder) rec.sortOrder = GetInt("SORT_ORDER");
  if (mask & c::kReadOnly) rec.isReadOnly = byte("ISREADONLY");
  if (mask & c::kHidden) rec.isHidden = byte("ISHIDDEN");
  if (mask & c::kHasAudio) rec.hasAudio = byte("HASASAUDIO");
  if (mask & c::kHasColourProfile) rec.hasColourProfile = byte("HASEMCPROF");
  if (mask & c::kAttrs) rec.attrs = GetInt("ATTRS");
  if (mask & c::kModified) GetDateTime(rec.ftModified, "FTMODIFIED");
  if (mask & c::kCreated) GetDateTime(rec.ftCreated, "FTCREATED");
  if (mask & c::kAccessed) GetDateTime(rec.ftAccessed, "FTACCESSED");
  if (mask & c::kZavDate) GetDateTime(rec.zavDate, "ZAVDATE");
  if (mask & c::kExifDate) GetDateTime(rec.exifDate, "EXIFDATE");
  if (mask & c::kLastScan) GetDateTime(rec.lastScanComplete, "LMTSCNCMPL");
  if (mask & c::kSize) rec.size = GetDouble("SIZE");
  if (mask & c::kWidth) rec.width = GetInt("WIDTH");
  if (mask & c::kHeight) rec.height = GetInt("HEIGHT");
  if (mask & c::kBpp) rec.bpp = GetInt("BPP");
  if (mask & c::kPages) rec.numPages = GetInt("NUM_PAGES");
  if (mask & c::kImageType) rec.imageType = GetInt64("IMAGE_TYPE");
  if (mask & c::kCaption) rec.caption = GetMemo("CAPTION");
  if (mask & c::kAuthor) rec.author = GetMemo("AUTHOR");
  if (mask & c::kNotes) rec.notes = GetMemo("NOTES");
  if (mask & c::kRating) rec.rating = GetInt("RATING");
  if (mask & c::kExifScanned) rec.hasExifScan = byte("HASEXIFSCN");
  if (mask & c::kRecordCreated) GetDateTime(rec.recordCreated, "RECCREDATE");
  if (mask & c::kCategorised) {
    // The cast also gives null when the table is there but does not offer the probe; both cases
    // answer kDbNoTable.
    auto* probe = dynamic_cast<AssetCategoryProbe*>(Catalogued(TableSlot::kJoinCategoryAsset));
    if (!probe) return kDbNoTable;
    bool flag = false;
    if (const int rc = probe->IsAssetCategorized(rec.id, flag, categoryOption); rc != kDbOk)
      return rc;
    rec.categorised = flag;
  }
  if (mask & c::kHasAnnotation) {
    // Any one of the three memos is enough. The keyword rows are searched only when all three are
    // empty, which spares a lookup in another table for an asset with text.
    rec.hasAnnotation =
        !GetMemo("CAPTION").empty() || !GetMemo("AUTHOR").empty() || !GetMemo("NOTES").empty();
    if (!rec.hasAnnotation) {
      CDBLookupValueItemTable* items = ValueItems();
      if (!items) return kDbNoTable;
      std::int64_t keyword = 0;
      if (const int rc = KeywordFieldId(keyword); rc != kDbOk) return rc;
      bool found = false;
      if (const int rc = items->HasItems(rec.id, keyword, found); rc != kDbOk) return rc;
      rec.hasAnnotation = found;
    }
  }
  // The bits add up over several calls on one record. The full path is masked out because nothing
  // here fills it in.
  rec.columnMask |= mask & ~c::kFullPath;
  return kDbOk;
}

// Writes the changed values to the current row, which must be the asset's. Fields of the Asset
// table are stored as they come; those of side tables are gathered by table and written after the
// loop. A failure part way leaves the earlier fields stored.
int CDBAssetTable::WriteFieldValues(FieldValueSet& values, CDBIDVector& listFieldIds) {
  if (!IsOpen()) return kDbNotOpen;
  auto* dictionary = static_cast<CDBFieldSetFieldTable*>(Catalogued(TableSlot::kFieldSetField));
  if (!dictionary) return kDbNoTable;
  // Every field is looked up before anything is written: an unknown one writes nothing.
  std::vector<std::int64_t>& ids = writeIds_;
  // The vector is a member and clear keeps its storage, so writing many assets one after another
  // does not allocate it each time.
  ids.clear();
  for (const FieldValue* value : values.Values()) ids.push_back(value->GetFieldID());
  // The dictionary's own records: nothing below calls on the dictionary while they are used.
  std::vector<const CDBFieldSetFieldRec*>& fields = writeFields_;
  if (const int rc = dictionary->GetCachedRecords(ids, fields); rc != kDbOk) return rc;
  const std::int64_t assetId = GetInt64(kIdColumn);
  // The values of each side table go to its row in one write: rows [0, used) of the list.
  std::size_t used = 0;
  std::int64_t lastSideId = 0;
  SideRow* row = nullptr;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FieldValue* value = values.Values()[i];
    const CDBFieldSetFieldRec& field = *fields[i];
    // Unchanged values are passed over, so a side table with no changed value gets no write at
    // all.
    if (!value->IsChanged()) continue;
    if (field.sideTableId != 0) {
      // A side table's fields mostly follow one another: its row is the one of the last.
      if (!row || field.sideTableId != lastSideId) {
        CDBFieldSetSideTable* side = SideTable(field.sideTableId);
        if (!side) return kDbNoTable;
        row = nullptr;
        // Fields of side tables A, A, B, A use two rows: the second field finds A through
        // lastSideId, and the fourth finds it by this search. Only the first used entries count;
        // those behind them are left from earlier calls.
        for (std::size_t r = 0; r < used && !row; ++r)
          if (sideRows_[r].side == side) row = &sideRows_[r];
        if (!row) {
          // Growing the list may move its rows. No pointer into it is held here, since row is null
          // at this point.
          if (used == sideRows_.size()) sideRows_.emplace_back();
          row = &sideRows_[used++];
          row->side = side;
          row->values.clear();
        }
        lastSideId = field.sideTableId;
      }
      // The pair holds borrowed pointers to the caller's value and the dictionary's record, good
      // only for this call.
      row->values.emplace_back(value, &field);
      continue;
    }
    if (const int rc = StoreFieldValue(*this, *value, field, listFieldIds); rc != kDbOk) return rc;
    value->SetStorageState(kValueInStep);
  }
  for (std::size_t r = 0; r < used; ++r) {
    SideRow& side = sideRows_[r];
    if (const int rc = HoldForAdd(side.side); rc != kDbOk) return rc;
    if (const int rc = side.side->WriteValues(assetId, side.values, listFieldIds); rc != kDbOk)
      return rc;
  }
  return kDbOk;
}

// Gathers the items of all the ID list fields and adds them in one call. A field that has no value
// in the set, or whose value is of another kind, is passed over.
int CDBAssetTable::AddListValues(std::int64_t assetId, const CDBIDVector& listFieldIds,
                                 const FieldValueSet& values) {
  CDBLookupValueItemTable* items = ValueItems();
  if (!items) return kDbNoTable;
  std::vector<CDBLookupValueItemRec> recs;
  recs.reserve(4);  // a photo's keywords, most often
  for (std::int64_t fieldId : listFieldIds.Ids()) {
    const FieldValue* value = values.Lookup(fieldId);
    if (!value || value->GetKind() != kFieldIDList) continue;
    for (std::int64_t item : static_cast<const FieldValueIDList*>(value)->Ids().Ids()) {
      // Item 0 refers to no list item and is not stored.
      if (item == 0) continue;
      CDBLookupValueItemRec& rec = recs.emplace_back();
      rec.assetId = assetId;
      rec.fieldSetFieldId = fieldId;
      rec.lookupItemId = item;
    }
  }
  if (recs.empty()) return kDbOk;
  if (const int rc = HoldForAdd(items); rc != kDbOk) return rc;
  // DeleteByAsset is not limited to the fields given here, so the undo takes out every list value
  // of the asset. That fits an asset that had none before the call.
  if (const int rc = items->AddRecords(recs); rc != kDbOk) {
    // An asset keeps all of its list values or none.
    items->DeleteByAsset(assetId);
    return rc;
  }
  return kDbOk;
}

// Works on changed fields only and replaces one field at a time, so a failure leaves the fields
// before it replaced.
int CDBAssetTable::ReplaceListValues(std::int64_t assetId, const CDBIDVector& listFieldIds,
                                     const FieldValueSet& values) {
  CDBLookupValueItemTable* items = ValueItems();
  if (!items) return kDbNoTable;
  for (std::int64_t fieldId : listFieldIds.Ids()) {
    const FieldValue* value = values.Lookup(fieldId);
    if (!value || !value->IsChanged() || value->GetKind() != kFieldIDList) continue;
    const CDBIDVector& list = static_cast<const FieldValueIDList*>(value)->Ids();
    // An empty list means that the user's values were cleared, so the rows of the field are
    // deleted.
    const int rc = list.GetCount() > 0 ? items->ReplaceItems(assetId, fieldId, list)
                                       : items->DeleteByAssetAndField(assetId, fieldId);
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CDBAssetTable::AddFieldSetColumns(const std::vector<CDBFieldSetFieldRec>* fields) {
  if (!fields) return kDbInvalidArg;
  // Each table (the Asset table, or a side table) changes in one structure change.
  std::map<std::int64_t, std::pair<xbase::FieldList, xbase::TagList>> byTable;
  // All fields are described before any table is touched, so one invalid field returns with no
  // table changed. The map is ordered by side table ID.
  for (const CDBFieldSetFieldRec& f : *fields) {
    auto& [columns, tags] = byTable[f.sideTableId];
    if (const int rc = DescribeFieldColumns(f, false, columns); rc != kDbOk) return rc;
    if (f.indexed == 1 && f.dataType != kFieldIDList) tags.push_back(ColumnTag(f.columnName));
  }
  for (auto& [sideId, change] : byTable) {
    CDBTableBase* target = sideId == 0 ? static_cast<CDBTableBase*>(this) : SideTable(sideId);
    // An unknown side table ID ends the call, while a table that is merely closed is passed over
    // below.
    if (!target) return kDbNoTable;
    xbase::Table* t = target->GetDataHandle();
    if (!t) continue;
    const auto& [columns, tags] = change;
    // Columns go in before tags because the tag expressions name them. A group made of ID lists
    // only has neither, and the table's structure stays as it is.
    int rc = columns.empty() ? kDbOk : target->MapResult(t->AddFields(columns));
    if (rc == kDbOk && !tags.empty()) rc = target->MapResult(t->AddTags(tags));
    // The column handles were rebuilt by the change: the name maps follow.
    const int mrc = Remap(*target);
    if (rc != kDbOk) return rc;
    if (mrc != kDbOk) return mrc;
  }
  return kDbOk;
}

int CDBAssetTable::DropFieldSetColumns(const std::vector<CDBFieldSetFieldRec>* fields) {
  if (!fields) return kDbInvalidArg;
  std::map<std::int64_t, std::vector<std::string>> byTable;
  for (const CDBFieldSetFieldRec& f : *fields) {
    // Fields without a column have nothing to drop, and they do not make an entry for their table.
    if (f.dataType == kFieldIDList || f.columnName.empty()) continue;
    auto& names = byTable[f.sideTableId];
    names.push_back(f.columnName);
    // A rational field was made as three columns, and all three must go together.
    if (f.dataType == kFieldRational) {
      names.push_back(f.columnName + "-N");
      names.push_back(f.columnName + "-D");
    }
  }
  for (auto& [sideId, names] : byTable) {
    CDBTableBase* target = sideId == 0 ? static_cast<CDBTableBase*>(this) : SideTable(sideId);
    if (!target) return kDbNoTable;
    xbase::Table* t = target->GetDataHandle();
    if (!t) continue;
    // A refusal (another user has the table open) is reported: the columns are still there.
    const int rc = target->MapResult(t->DropFields(names));
    const int mrc = Remap(*target);
    if (rc != kDbOk) return rc;
    if (mrc != kDbOk) return mrc;
  }
  return kDbOk;
}

int CDBAssetTable::Remap(CDBTableBase& target) {
  // The Asset table is not closed and opened again, because its Close would also throw away every
  // side table.
  if (&target == this) return BuildMaps();
  // Another table's maps are rebuilt by opening it again under its name.
  const std::string name = target.TableName();
  target.Close();
  return target.OpenTable(name, false);
}

// Finds the image type item for a file name by its extension. Not knowing the type is no failure:
// without a type map, an extension or an entry for it, the answer is kDbOk with itemId 0. Both
// "photo" and "photo." end that way.
int CDBAssetTable::GetImageTypeItem(std::string_view fileName, std::int64_t& itemId) {
  itemId = 0;
  if (!imageTypes_) return kDbOk;
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == fileName.size()) return kDbOk;
  std::string ext(fileName.substr(dot + 1));
  auto it = imageTypes_->find(ext);
  // The extension is tried as written, then with its ASCII letters in lower case: "photo.JPG"
  // looks for "JPG" and then "jpg". An entry written in capitals can thus take precedence.
  if (it == imageTypes_->end()) {
    for (char& ch : ext)
      if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    it = imageTypes_->find(ext);
  }
  if (it == imageTypes_->end() || it->second == 0) return kDbOk;
  auto* items = static_cast<CDBLookupListItemTable*>(Catalogued(TableSlot::kLookupListItem));
  if (!items) return kDbNoTable;
  // The items of the list are keyed by the type number as decimal text.
  return items->FindByKey(kImageTypeList, std::to_string(it->second), itemId);
}

int CDBAssetTable::AssignFieldText(xbase::Field& field, std::string_view text) {
  // The length is compared in bytes, and only for plain text columns, as a memo has no such width.
  // The text is assigned either way; -1 tells the caller that it was longer than the column.
  const bool narrow = !field.IsMemo() && field.Type() == xbase::kTypeText &&
                      text.size() > std::size_t(field.Length());
  field.AssignString(text);
  return narrow ? -1 : 0;
}

int CDBAssetTable::AssignFieldBytes(xbase::Field& field, const void* bytes, std::size_t length) {
  // A null pointer counts as empty data whatever the length says, so it clears the field.
  const std::string_view data(static_cast<const char*>(bytes), bytes ? length : 0);
  if (field.IsMemo()) {
    field.AssignMemo(data);
    return 0;
  }
  return AssignFieldText(field, data);
}

// ---------------------------------------------------------------- field values

int GetFieldSetFieldInfo(CDBCatalog* catalog, std::int64_t fieldId, CDBFieldSetFieldRec* rec) {
  // The output is checked first; a null catalog and a catalog without the dictionary both answer
  // kDbNoTable.
  if (!rec) return kDbInvalidArg;
  auto* fields =
      catalog ? static_cast<CDBFieldSetFieldTable*>(catalog->GetTable(TableSlot::kFieldSetField))
              : nullptr;
  if (!fields) return kDbNoTable;
  return fields->GetRecord(fieldId, *rec);
}

int BrowseColumns(CDBCatalog* catalog, const std::int64_t* fieldIds, int count,
                  std::vector<std::string>& columns) {
  int rc = kDbOk;
  // IDs past kBrowseColumns are ignored. A zero ID adds an empty name, so the columns after it
  // keep their places.
  for (int i = 0; rc == kDbOk && i < count && i < kBrowseColumns; ++i) {
    if (fieldIds[i] == 0) {
      columns.emplace_back();
      continue;
    }
    CDBFieldSetFieldRec field;
    rc = GetFieldSetFieldInfo(catalog, fieldIds[i], &field);
    // The types from kFieldBinary upward are refused here, which rests on the numeric order of the
    // type codes.
    if (rc == kDbOk && field.dataType >= kFieldBinary) rc = kDbInvalidArg;
    if (rc == kDbOk) columns.push_back(field.columnName);
  }
  // A shorter list is filled up with empty names to kBrowseColumns entries, while a list with no
  // entry stays empty.
  if (rc == kDbOk && !columns.empty()) columns.resize(kBrowseColumns);
  return rc;
}

int InitFields(CDBCatalog* catalog, FieldValueSet& values, const CDBIDVector& fieldIds) {
  for (std::int64_t id : fieldIds.Ids()) {
    // A value that is already in the set is kept as it is, so a repeated ID adds nothing. After a
    // failure the values added so far stay in the set.
    if (values.Lookup(id)) continue;
    CDBFieldSetFieldRec field;
    if (const int rc = GetFieldSetFieldInfo(catalog, id, &field); rc != kDbOk) return rc;
    std::unique_ptr<FieldValue> value = FieldValue::Create(field.dataType, id);
    // No value object for the type means that the field cannot be held, and it is reported as an
    // invalid argument.
    if (!value) return kDbInvalidArg;
    values.Add(std::move(value));
  }
  return kDbOk;
}

}  // namespace catalog
