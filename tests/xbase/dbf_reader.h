#pragma once
// The independent DBF reader (python3-dbfread) run over a table: its columns and records,
// one per line, as tests/data/xbase/read_with_dbfread.py prints them.
#include <array>
#include <cstdio>
#include <string>

#include "test_env.h"

namespace xbase::test {

inline std::string RunReader(const std::string& dbf) {
  const std::string script = picora::test::DataPath("xbase/read_with_dbfread.py").string();
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

}  // namespace xbase::test
