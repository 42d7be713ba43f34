// The profiles file when the saving process dies at any moment, and when the disk is full.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "missing.hpp"
#include "platform/os_error_text.hpp"
#include "profiles/store_file.hpp"
#include "profiles/store_text.hpp"
#include "temp_folder.hpp"

namespace verdanta::profiles {
namespace {

using testing::read_bytes;
using testing::TempFolder;

// A store of `count` profiles whose every member tells `generation` apart from the others.
Store store_of(int generation, int count) {
  Store store;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    store.profiles.push_back({std::string(24 - number.size(), '0') + number,
                              "Server " + std::to_string(generation) + "-" + number, "blue",
                              "https://s" + number + ".example",
                              std::string(32, static_cast<char>('a' + generation))});
  }
  store.pending_delete.push_back(std::string(24, static_cast<char>('0' + generation)));
  return store;
}

std::optional<Store> on_disk(const std::filesystem::path& file) {
  return read_store_text(read_bytes(file));
}

// Saves the two stores by turns until killed; tells the parent through `ready` after the first.
[[noreturn]] void save_by_turns(const Store& next, const Store& other,
                                const std::filesystem::path& file, int ready) {
  ProfilesFile profiles(file);
  (void)save_store(next, profiles);
  if (::write(ready, "x", 1) != 1) {
    std::_Exit(1);  // the parent sees the child end without its sign
  }
  for (;;) {
    (void)save_store(other, profiles);
    (void)save_store(next, profiles);
  }
}

TEST(ProfilesFileUnderKill, AlwaysHoldsTheOldOrTheNewContent) {
  TempFolder temp;
  const auto file = temp / "profiles.json";
  ProfilesFile profiles(file);
  const Store first = store_of(1, 60);
  const Store second = store_of(2, 40);
  ASSERT_TRUE(save_store(first, profiles));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment_us(0, 3000);
  for (int round = 0; round < 1000; ++round) {
    const Store& old = *on_disk(file) == first ? first : second;
    const Store& fresh = &old == &first ? second : first;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      ::close(ready[0]);
      save_by_turns(fresh, old, file, ready[1]);
    }
    ::close(ready[1]);
    // Half of the kills land anywhere, the first save included; the other half once the child
    // is saving by turns. The child is killed before anything is checked, so none outlives a
    // failure.
    char byte;
    const bool saving = round % 2 == 0 || ::read(ready[0], &byte, 1) == 1;
    ::usleep(static_cast<useconds_t>(moment_us(random)));
    const int killed = ::kill(child, SIGKILL);
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(saving);
    ASSERT_EQ(killed, 0);
    ASSERT_EQ(ended, child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::optional<Store> found = on_disk(file);
    ASSERT_TRUE(found.has_value()) << "round " << round << ": the file does not parse";
    ASSERT_TRUE(*found == first || *found == second) << "round " << round;
  }

  // A killed save leaves at most its temporary file, which the next save reuses.
  ASSERT_TRUE(save_store(second, profiles));
  EXPECT_EQ(on_disk(file), second);
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    EXPECT_TRUE(entry.path().filename() == "profiles.json" ||
                entry.path().filename() == "profiles.tmp")
        << entry.path();
  }
}

// A small memory file system on `folder`, seen only by this process: the test first moves the
// process into a private mount namespace, so nothing of it reaches the machine.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::filesystem::path& folder) : folder_(folder) {
    mounted_ = ::unshare(CLONE_NEWNS) == 0 &&
               ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    error_ = mounted_ ? 0 : errno;
  }
  ~SmallFileSystem() {
    if (mounted_) {
      ::umount2(folder_.c_str(), MNT_DETACH);
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  int error() const { return error_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  int error_ = 0;
};

// Writes to `file` until the file system has no room left; the error that stopped it.
int fill_up(const std::filesystem::path& file) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    return errno;
  }
  const std::string block(4096, 'x');
  int error = 0;
  while (error == 0) {
    if (std::fwrite(block.data(), 1, block.size(), out) != block.size() || std::fflush(out) != 0) {
      error = errno;
    }
  }
  std::fclose(out);
  return error;
}

TEST(ProfilesFileOnAFullDisk, SaveFailsWithTheSentenceAndKeepsTheOldFile) {
  if (::geteuid() != 0) {
    VERDANTA_MISSING("root (a small file system is mounted in a private mount namespace)");
  }
  TempFolder temp;
  const SmallFileSystem disk(temp.path());
  ASSERT_TRUE(disk.mounted()) << std::strerror(disk.error());
  const auto file = temp / "config" / "profiles.json";
  ProfilesFile profiles(file);
  const Store old = store_of(1, 3);
  ASSERT_TRUE(save_store(old, profiles));
  ASSERT_EQ(fill_up(temp / "filler"), ENOSPC);

  const Result<void> saved = save_store(store_of(2, 40), profiles);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Die Serverprofile konnten nicht gespeichert werden: " +
                               platform::os_error_text(ENOSPC));
  EXPECT_EQ(on_disk(file), old);

  // With room again the next save goes through, the failed one's remains notwithstanding.
  std::filesystem::remove(temp / "filler");
  ASSERT_TRUE(save_store(store_of(2, 40), profiles));
  EXPECT_EQ(on_disk(file), store_of(2, 40));
}

}  // namespace
}  // namespace verdanta::profiles
