#pragma once
// The batch tools as the browser and the viewer reach them: RegisterBatchTools fills the
// batch slot of frames at start-up with the tools built so far.
namespace batch {

void RegisterBatchTools();

}  // namespace batch
