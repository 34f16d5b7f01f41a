// An output that is complete or absent. The writer writes it under a private
// name beside its final name; only when the writing has succeeded does the
// previous output move to its backup name and the new one into place. A
// failed or aborted writing leaves the previous output exactly where and as
// it was, and no staged output behind.
#pragma once

#include <string>

namespace quillary {

enum class OutputShape {
    File,      // one file
    Directory, // a directory of files (a CSV set)
};

class StagedOutput {
  public:
    StagedOutput() = default;
    ~StagedOutput() { Discard(); }
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Creates the staged output beside `finalPath` (same directory, a hidden
    // name no other program uses). 0, or the system error number.
    int Stage(const std::string& finalPath, OutputShape shape);
    // Where the writer writes: the staged file or directory.
    const std::string& Path() const { return staged_; }
    // Moves an existing output at the final name to `backupPath` (replacing
    // an older backup), then the staged output to the final name. 0, or the
    // system error number; on failure the staged output is removed and the
    // previous output is in place, perhaps also under the backup name. Where
    // the file system can neither link nor swap names and a move back fails
    // too, the previous output stays under the backup name; where a set's
    // swap back fails, the new set stays in place and the previous one under
    // the staged name.
    int Commit(const std::string& backupPath);
    // Removes the staged output, if any.
    void Discard();

  private:
    std::string final_;
    std::string staged_;
    OutputShape shape_ = OutputShape::File;
};

// Removes a file, or a directory that holds only files (an old set or its
// backup). 0, ENOENT when nothing is there, or the system error number; a
// directory holding a directory is left alone (ENOTEMPTY).
int RemoveFileOrFlatDirectory(const std::string& path);

} // namespace quillary
