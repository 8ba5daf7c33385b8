// Volumes of paths from mount tables: the server of a network mount's source, the longest
// mount point at a component boundary, and hostile mount tables.
#include "model/catalog_ids.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using catalog_ids::Volume;
using platform::ServerOfSource;

TEST(CatalogIds, ServerOfANetworkSource) {
  const std::pair<const char*, const char*> cases[] = {
      {"srv:/export", "srv"},
      {"SRV.lan:/a/b", "srv.lan"},
      {"user@host:/home/u", "host"},
      {"//Server/share", "server"},
      {"\\\\server\\share", "server"},
      {"[fe80::1]:/x", "fe80::1"},
      {"tmpfs", ""},
      {"/dev/sdb1", ""},
      {"", ""},
      {"//", ""},
  };
  for (auto [source, server] : cases) EXPECT_EQ(ServerOfSource(source), server) << source;
}

struct Table {
  std::vector<platform::MountPoint> mounts;
  void Add(const char* point, const char* fs, const char* source, UINT type) {
    platform::MountPoint m;
    m.mountPoint = point;
    m.fsType = fs;
    m.source = source;
    m.driveType = type;
    m.serial = 0x1234ABCD;
    mounts.push_back(m);
  }
};

TEST(CatalogIds, TheLongestMountPointAtAComponentBoundary) {
  Table t;
  t.Add("/", "ext4", "/dev/sda1", platform::DRIVE_FIXED);
  t.Add("/mnt/a", "ext4", "/dev/sdb1", platform::DRIVE_FIXED);
  t.Add("/mnt/nfs", "nfs4", "srv:/export/p", platform::DRIVE_REMOTE);
  t.Add("/mnt/v6", "nfs4", "[fe80::1]:/pics/", platform::DRIVE_REMOTE);
  catalog_ids::SetMountTableSource([t] { return t.mounts; });
  struct Case {
    const char* path;
    const char* key;
    const char* below;
  };
  const Case cases[] = {
      {"/mnt/a/x", "/mnt/a", "\\x"},
      {"/mnt/ab/x", "/", "\\mnt\\ab\\x"},
      {"/mnt/a", "/mnt/a", "\\"},
      {"/", "/", "\\"},
      {"/mnt/nfs/y", "//srv", "\\export\\p\\y"},
      {"/mnt/v6/z", "//fe80::1", "\\pics\\z"},
  };
  for (const Case& c : cases) {
    Volume v;
    ASSERT_TRUE(catalog_ids::VolumeForPath(c.path, v)) << c.path;
    EXPECT_EQ(v.key, c.key) << c.path;
    EXPECT_EQ(catalog_ids::CatalogPathBelowRoot(c.path, v), c.below) << c.path;
  }
  Volume v;
  EXPECT_FALSE(catalog_ids::VolumeForPath("relative/path", v));
  catalog_ids::SetMountTableSource({});
}

TEST(CatalogIds, HostileMountTablesNeverCrash) {
  std::mt19937 random(49);
  const std::string alphabet = "/\\:@[]ab.\0 ";
  auto text = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    Table t;
    t.Add("", "nfs", "", platform::DRIVE_REMOTE);
    platform::MountPoint m;
    m.mountPoint = "/" + text(random() % 12);
    m.fsType = random() % 2 ? "nfs" : "cifs";
    m.source = text(random() % 20);
    m.driveType = UINT(random() % 7);
    t.mounts.push_back(m);
    catalog_ids::SetMountTableSource([t] { return t.mounts; });
    const std::string path = m.mountPoint + "/" + text(random() % 8);
    Volume v;
    if (catalog_ids::VolumeForPath(path, v)) {
      EXPECT_FALSE(v.key.empty());
      (void)catalog_ids::CatalogPathBelowRoot(path, v);
    }
    (void)ServerOfSource(m.source);
  }
  catalog_ids::SetMountTableSource({});
}

}  // namespace
