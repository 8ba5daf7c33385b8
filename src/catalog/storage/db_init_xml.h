#pragma once
// The initial lookup lists "dbinit.xml": for each list of the catalog, named as the catalog
// names it, the items it is first filled with.
//   <DBInit Version="1.0">
//   <LookupListInit>
//   <LookupList> <Name/> <IsKeyHidden>TRUE</IsKeyHidden> <IsKeyAuto>FALSE</IsKeyAuto>
//     <LookupListItems> <LookupListItem> <Key/> <Value/> </LookupListItem>...
//     </LookupListItems> </LookupList>...
//   </LookupListInit>
//   </DBInit>
// Written and read by the lexical rules of the exchange file (xml_grammar.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/exchange_xml.h"
#include "foundation/xml/xml_binding.h"

namespace catalog {

inline constexpr int kKindDBInit = 7801;
inline constexpr int kKindLookupList = 7802;
inline constexpr int kKindLookupListItem = 7803;

class xmlLookupListItem : public foundation::xmlBBase {
 public:
  xmlLookupListItem() : xmlBBase(kKindLookupListItem) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  std::optional<std::string> Key, Value;
};

class xmlLookupList : public foundation::xmlBBase {
 public:
  xmlLookupList() : xmlBBase(kKindLookupList) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddLookupListItem(std::unique_ptr<xmlLookupListItem> item);
  const xmlList<xmlLookupListItem>& LookupListItems() const { return items_; }

  std::optional<std::string> Name;
  int IsKeyHidden = 0;  // 0 or 1
  int IsKeyAuto = 0;

 private:
  xmlList<xmlLookupListItem> items_;
};

class xmlDBInit : public foundation::xmlBBase {
 public:
  xmlDBInit() : xmlBBase(kKindDBInit) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddLookupList(std::unique_ptr<xmlLookupList> list);
  const xmlList<xmlLookupList>& LookupListInit() const { return lists_; }

  std::optional<std::string> Version;

 private:
  xmlList<xmlLookupList> lists_;
};

class DBInitFactory : public foundation::Factory {
 public:
  std::unique_ptr<xmlDBInit> NewDBInit() const { return std::make_unique<xmlDBInit>(); }
  std::unique_ptr<xmlLookupList> NewLookupList() const { return std::make_unique<xmlLookupList>(); }
  std::unique_ptr<xmlLookupListItem> NewLookupListItem() const {
    return std::make_unique<xmlLookupListItem>();
  }
};

// As ZavDBAcceptor_, for this format.
class DBInitAcceptor_ {
 public:
  static const DBInitAcceptor_& Instance();
  DBInitAcceptor_() : factory_(std::make_unique<DBInitFactory>()) {}
  virtual ~DBInitAcceptor_() = default;

  std::unique_ptr<xmlDBInit> CreateDBInit(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlLookupList> CreateLookupList(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlLookupListItem> CreateLookupListItem(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlDBInit> ReadDocument(foundation::xmlBContext& c) const;

 private:
  std::unique_ptr<DBInitFactory> factory_;
};

// Reads an initial lookup lists file; null, with the first error and its position in
// `error`, when it is missing, unreadable or not of the format.
std::unique_ptr<xmlDBInit> ReadDBInitFile(const std::string& path, std::string& error);

}  // namespace catalog
