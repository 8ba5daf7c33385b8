#pragma once
// GLib reads the XDG folders once a process, so a test that points them at fixture folders and
// then asks GIO (the applications of a type, an entry by its id) must be the first to ask in
// its process. Such a test starts with
//
//   if (!picora::test::InFreshProcess()) return;
//
// which runs this program again, limited to the running test, and checks that it passed there.
namespace picora::test {

// True in the fresh process (the test goes on); false in the first one, once the fresh run has
// ended and its result is recorded (the test ends there).
bool InFreshProcess();

}  // namespace picora::test
