#pragma once
// Memo compression that survives a crash. It runs only while no other handle has the
// table open. The memo file is rewritten in place (its handle stays valid), which leaves records
// pointing at the wrong blocks if the process dies between the copy and the record updates. So
// before the memo file is touched, a redo file beside it ("<memo path>.pack") holds the whole
// compacted memo file, then the block numbers that move, then a trailer with the lengths and a
// checksum; it is synced before the copy starts and removed once the copy and the records are
// synced. Whoever next takes the table (an open, or the next compression) finds it: a complete one
// is carried out again (copying the same bytes and setting the same block numbers does no
// harm), an incomplete one is dropped, since the memo file had not been touched yet.
#include <cstdint>
#include <string>
#include <vector>

namespace xbase {

// Where the redo file of a memo file lives: the same folder, so that it survives with it.
std::string MemoPackRedoPath(const std::string& memoPath);

// One memo reference that moves: the 4 bytes at `offset` in record `recno` go from
// `oldBlock` to `newBlock`.
struct MemoPackMove {
  std::uint32_t recno = 0, offset = 0, oldBlock = 0, newBlock = 0;
};

// What a complete redo file holds besides the compacted memo file at its start.
struct MemoPackRedo {
  std::int64_t memoLength = 0;
  std::vector<MemoPackMove> moves;
};

namespace testing {
// TEST-ONLY. The stages of a memo compression at which a test stops the process as a crash
// would. Production code never sets a hook.
enum PackMemoStage {
  kPackMemoRedoPartial = 1,  // compacted memos written to the redo file, no trailer yet
  kPackMemoRedoSynced,       // redo file complete and synced, memo file untouched
  kPackMemoCopying,          // after each chunk of the in-place copy
  kPackMemoCopied,           // memo file copied and cut to length, no record updated
  kPackMemoUpdating,         // after each record update
  kPackMemoApplied,          // memo file and records synced, redo file still there
};
using PackMemoStageHook = void (*)(int stage);
void SetPackMemoStageHook(PackMemoStageHook hook);
}  // namespace testing

}  // namespace xbase
