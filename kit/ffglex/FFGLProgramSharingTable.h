#pragma once
// Process-wide table through which program objects on one GL context share linked
// programs built from identical sources. One mutex guards the list, held only while it is
// scanned or changed; compiling happens outside it, so two simultaneous compiles of the
// same text may both land in the list (later lookups take the first).
// Entries are tagged with the GL context that made them and never given to another.
#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "platform/platform.h"

namespace ffglex {

struct SharedProgram;  // one entry; owned by the table

class ProgramSharingTable {
 public:
  // Vertex, 0x01, geometry, 0x01, fragment, 0x01, then each varying followed by 0x02.
  static std::string LookupText(const std::string& vertex, const std::string& geometry,
                                const std::string& fragment, const std::vector<std::string>& varyings);

  // The first entry of `context` with this lookup text whose program still exists gains a
  // reference and is returned; null when there is none.
  static SharedProgram* Acquire(vyr::platform::GLContextHandle context, const std::string& lookupText);
  // Appends an entry holding `program` with one reference; the table owns it from now on.
  static SharedProgram* Add(vyr::platform::GLContextHandle context, std::string lookupText, GLProgram program);
  // Drops one reference; the last one removes the entry and deletes its program (GL call,
  // so the entry's context must be current).
  static void Release(SharedProgram* entry);

  static GLuint ProgramOf(const SharedProgram* entry);

  // For tests: entries in the list, and the reference count of one entry.
  static size_t EntryCount();
  static int ReferenceCount(const SharedProgram* entry);
};

// One reference to a table entry: move-only, released (by Reset or destruction) with the
// entry's context current.
class SharedProgramReference {
 public:
  SharedProgramReference() = default;
  explicit SharedProgramReference(SharedProgram* entry) : entry_(entry) {}
  SharedProgramReference(SharedProgramReference&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
  SharedProgramReference& operator=(SharedProgramReference&& other) noexcept {
    if (this != &other) {
      Reset();
      entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
  }
  SharedProgramReference(const SharedProgramReference&) = delete;
  SharedProgramReference& operator=(const SharedProgramReference&) = delete;
  ~SharedProgramReference() { Reset(); }

  void Reset() { ProgramSharingTable::Release(std::exchange(entry_, nullptr)); }
  GLuint Program() const { return ProgramSharingTable::ProgramOf(entry_); }
  const SharedProgram* Entry() const { return entry_; }

 private:
  SharedProgram* entry_ = nullptr;
};

}  // namespace ffglex
