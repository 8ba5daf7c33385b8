// Field-value sets as the client copies them: Pack plus Unpack of a 30-value set (mixed
// kinds, two 40-byte texts, a 5-ID list), and the copy of an asset record carrying it.
// Goal: at least 200,000 sets a second each, so a 10,000-asset row copy stays under 50 ms.
// Peer: Qt's QDataStream writing and reading the same 30 values as a QVariantList.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QVariant>
#include <string>
#include <vector>

#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"

using namespace catalog;

namespace {

// Adds 18 numbers, 9 values of the three kinds in the second loop, 2 texts and 1 ID list, 30 in
// all, with consecutive IDs from 100 to 129. BM_PackUnpack checks this count, and PeerValues has
// to change along with it.
void FillSet(FieldValueSet& set) {
  std::int64_t id = 100;
  const std::string text40(40, 'x');
  for (int i = 0; i < 6; ++i) {
    auto v = std::make_unique<FieldValueInt>(id++);
    v->SetValue(i * 7);
    set.Add(std::move(v));
    auto w = std::make_unique<FieldValueInt64>(id++);
    // The ll suffix makes the product 64 bits wide. In int it would overflow from i = 3, where the
    // value is 3,000,000,021.
    w->SetValue(i * 1000000007ll);
    set.Add(std::move(w));
    auto d = std::make_unique<FieldValueDouble>(id++);
    d->SetValue(i * 0.5);
    set.Add(std::move(d));
  }
  for (int i = 0; i < 3; ++i) {
    auto b = std::make_unique<FieldValueBool>(id++);
    b->SetValue(std::uint8_t(i & 1));
    set.Add(std::move(b));
    auto t = std::make_unique<FieldValueDateTime>(id++);
    t->SetValue(DBDateTime::FromValue(133497036250000000ull + std::uint64_t(i)));
    set.Add(std::move(t));
    auto r = std::make_unique<FieldValueRational>(id++);
    r->SetNumerator(i);
    r->SetDenominator(200);
    set.Add(std::move(r));
  }
  for (int i = 0; i < 2; ++i) {
    auto s = std::make_unique<FieldValueString>(id++);
    s->SetValue(text40);
    set.Add(std::move(s));
  }
  auto list = std::make_unique<FieldValueIDList>(id++);
  CDBIDVector ids;
  for (int i = 1; i <= 5; ++i) ids.Add(i);
  list->SetValue(ids);
  set.Add(std::move(list));
}

// Mirrors FillSet in order and count, but without field IDs. A rational becomes a nested list of
// two ints. QDataStream writes a QString as UTF-16, so a 40-character text takes 80 bytes plus its
// length.
QVariantList PeerValues() {
  QVariantList out;
  for (int i = 0; i < 6; ++i) {
    out << QVariant(i * 7) << QVariant(qlonglong(i * 1000000007ll)) << QVariant(i * 0.5);
  }
  for (int i = 0; i < 3; ++i) {
    // The cast to bool matters: without it the variant would hold an int and be streamed as one.
    out << QVariant(bool(i & 1)) << QVariant(QDateTime::fromMSecsSinceEpoch(1700000000000 + i))
        << QVariant(QList<QVariant>{i, 200});
  }
  out << QVariant(QString(40, 'x')) << QVariant(QString(40, 'x'));
  out << QVariant(QList<QVariant>{1, 2, 3, 4, 5});
  return out;
}

void BM_PackUnpack(benchmark::State& state) {
  FieldValueSet set;
  FillSet(set);
  if (set.GetCount() != 30) state.SkipWithError("set is not 30 values");
  // Lives outside the loop, so after the first round resize finds enough capacity and does not
  // allocate again.
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    // The size is asked for in every round because a caller needs it before Pack; its cost
    // therefore counts as part of the result.
    buffer.resize(std::size_t(set.GetPackedSize()));
    if (!set.Pack(buffer.data(), std::int64_t(buffer.size()))) state.SkipWithError("pack");
    // A new set per round makes Unpack start from empty, and its destruction is timed too.
    FieldValueSet back;
    if (!back.Unpack(buffer.data(), std::int64_t(buffer.size()))) state.SkipWithError("unpack");
    benchmark::DoNotOptimize(back.GetCount());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = double(set.GetPackedSize());
}
BENCHMARK(BM_PackUnpack)->MeasureProcessCPUTime();

void BM_PeerQDataStream(benchmark::State& state) {
  const QVariantList values = PeerValues();
  for (auto _ : state) {
    QByteArray bytes;
    {
      // The inner scope ends the writing stream before the bytes are read back. The byte array is
      // new in each round, so its growth is measured here, unlike the reused buffer of
      // BM_PackUnpack.
      QDataStream out(&bytes, QIODevice::WriteOnly);
      out << values;
    }
    QVariantList back;
    QDataStream in(bytes);
    in >> back;
    benchmark::DoNotOptimize(back.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerQDataStream)->MeasureProcessCPUTime();

void BM_AssetRecordCopy(benchmark::State& state) {
  CDBAssetRec asset;
  asset.name = "IMG_0001.JPG";
  asset.caption = "A caption of moderate length";
  // The set must exist before FillSet dereferences it.
  asset.fieldValues = std::make_unique<FieldValueSet>();
  FillSet(*asset.fieldValues);
  for (auto _ : state) {
    // One round is the copy construction plus the destruction of the copy; building the source
    // record stays outside the loop.
    CDBAssetRec copy(asset);
    benchmark::DoNotOptimize(copy.fieldValues.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetRecordCopy)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
