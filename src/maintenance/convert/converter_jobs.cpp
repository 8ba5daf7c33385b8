/*
 * Fills the catalog's conversion hooks with factories that build this namespace's converters from
 * the caller's job arguments. Installing them converts nothing; a converter is made when its hook
 * is called, and the caller owns it through the returned pointer. The schema patch hook differs:
 * it builds its patch object, runs it within the call and hands back the result.
 */
#include "maintenance/convert/converter_jobs.h"

#include <memory>
#include <string>

#include "catalog/services/catalog_converters.h"
#include "maintenance/convert/catalog_converter.h"
#include "maintenance/convert/previous_catalog_reader.h"
#include "maintenance/convert/schema_patch.h"
#include "maintenance/convert/schema_upgrader.h"

namespace maintenance::convert {
namespace {

// The photo-disc form of the store converter: the disc's volume into a root of its own.
class PhotoDiscConversion : public catalog::CatalogConversionJob {
 public:
  // Run takes no arguments, so the disc's id and name are kept from the job arguments until then.
  explicit PhotoDiscConversion(const catalog::ConversionJobArgs& args)
      : converter_(args), discId_(args.discId), discName_(args.discName) {}
  int Run() override { return converter_.ConvertPhotoDisc(discId_, discName_); }

 private:
  CatalogConverter converter_;
  std::string discId_, discName_;
};

}  // namespace

void InstallCatalogConverters() {
  // Starting from the registered set carries over the hooks that are not assigned below.
  catalog::CatalogConverters jobs = catalog::RegisteredCatalogConverters();
  jobs.catalogConverter = [](const catalog::ConversionJobArgs& args) {
    return std::make_unique<CatalogConverter>(args);
  };
  jobs.previousCatalogReader = [](const catalog::ConversionJobArgs& args) {
    return std::make_unique<PreviousCatalogReader>(args);
  };
  jobs.schemaUpgrader = [](const catalog::ConversionJobArgs& args) {
    return std::make_unique<SchemaUpgrader>(args);
  };
  jobs.photoDiscConverter = [](const catalog::ConversionJobArgs& args) {
    return std::make_unique<PhotoDiscConversion>(args);
  };
  jobs.patchDatabaseSchema = [](const std::string& folder, xbase::Context* context,
                                catalog::CDBAssetTable*) {
    SchemaPatch patch(folder, context);
    return patch.PatchDatabaseSchema();
  };
  catalog::RegisterCatalogConverters(std::move(jobs));
}

}  // namespace maintenance::convert
