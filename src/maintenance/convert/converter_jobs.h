#pragma once
// Installs the conversion jobs of older catalogs and the schema patch with the catalog's
// maintenance service, so that its conversion, photo-disc and upgrade requests reach them.
// Called once at start-up.
namespace maintenance::convert {

void InstallCatalogConverters();

}  // namespace maintenance::convert
