#include "catalog/storage/exchange_xml.h"

namespace catalog {

void xmlZavDB::Write(foundation::xmlBBuffer& out) const {
  out.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZavDB Version=\"" + XmlEscape(version) +
             "\">\n<KeywordList>");
  for (const auto& k : keywords) k->Write(out);
  out.Append("</KeywordList>\n");
  categories.Write(out);
  out.Append("\n<RemovableRootList></RemovableRootList>\n<AssetList></AssetList>\n</ZavDB>\n");
}

}  // namespace catalog
