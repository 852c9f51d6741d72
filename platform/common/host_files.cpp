/*
 * Reads, replaces, lists, links and removes host files and folders through POSIX calls, and
 * reports failure in return values. A replacement runs in a fixed order: Begin opens a temporary
 * file beside the target, Write and Overwrite fill it, and Finish renames it over the target,
 * which stays untouched until then. Its errors go through Fail, which notes the first one and
 * calls Abandon, so later calls return false until Begin is called again. Elsewhere stat is used
 * where a link counts as what it leads to, and lstat where the link itself matters.
 */
#include "platform/common/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int N;
    ~Fd() {
        if (N >= 0) close(N);
    }
};

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // write may take only part of the text, so the loop goes on from done; an interrupted call
        // is repeated, and a call that takes nothing counts as failure rather than spinning.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

HostEntryKind KindOf(mode_t mode) {
    return S_ISREG(mode) ? HostEntryKind::File : S_ISDIR(mode) ? HostEntryKind::Directory : HostEntryKind::Other;
}

int RemoveOne(const char* path, const struct stat*, int flag, FTW*) {
    // nftw gives FTW_DP for a folder whose contents it has already visited, so rmdir can find it
    // empty; anything else, links included, is unlinked. An entry already gone counts as removed,
    // while -1 stops the walk.
    const int r = flag == FTW_DP ? rmdir(path) : unlink(path);
    return r == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

HostRead ReadWholeHostFile(const std::string& path, std::string& text, std::size_t limit) {
    // Emptied first and filled only after the last read, so the caller gets no partial text with a
    // failure.
    text.clear();
    // Non-blocking, so that a named pipe standing there is refused rather than waited on.
    Fd fd{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (fd.N < 0) return errno == ENOENT || errno == ENOTDIR ? HostRead::Missing : HostRead::Unreadable;
    struct stat st {};
    if (fstat(fd.N, &st) != 0) return HostRead::Unreadable;
    if (!S_ISREG(st.st_mode)) return HostRead::NotAFile;
    if (static_cast<unsigned long long>(st.st_size) > limit) return HostRead::TooLarge;
    // The size may change while the file is read: read to its end, never past the limit.
    std::string buffer;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd.N, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return HostRead::Unreadable;
        if (n == 0) break;
        if (buffer.size() + static_cast<std::size_t>(n) > limit) return HostRead::TooLarge;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    text = std::move(buffer);
    return HostRead::Read;
}

bool WriteWholeHostFile(const std::string& path, const std::string& text, HostSync sync) {
    HostFileReplacement file(sync);
    return file.Begin(path) && file.Write(text) && file.Finish();
}

namespace {

// The temporary files of a replacement: hidden, and unlike the DOS layer's scratch files, which
// it removes when they look abandoned (a writer here may be busy with one for longer).
constexpr char ReplacementPrefix[] = ".zk-new-";
constexpr std::size_t BufferSize = 64 * 1024;

// Six characters no other name made by this process in the same moment has.
std::string UniqueSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    // The counter tells apart names made in quick succession, and the process number and the clock
    // help against other processes and earlier runs; a clash that still happens is met by O_EXCL
    // in Begin.
    std::uint64_t x = counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    x ^= static_cast<std::uint64_t>(getpid()) << 32;
    x ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64's finish, so that near numbers give unlike names
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    // Base 62 with the lowest digit first: an x of 64 would give C, then B, then four As.
    for (int i = 0; i < 6; ++i, x /= 62) s += letters[x % 62];
    return s;
}

}  // namespace

HostFileReplacement::~HostFileReplacement() { Abandon(); }

bool HostFileReplacement::Begin(const std::string& path) {
    Abandon();
    path_ = path;
    error_ = 0;
    failedAt_ = Step::None;
    const std::size_t slash = path.rfind('/');
    // The slash stays on, so /a/b gives /a/ and a bare name gives the current folder. The
    // temporary file shares the target's folder because rename cannot cross file systems.
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = dir + ReplacementPrefix + UniqueSuffix();
        // Made new (never an existing file or a link followed), with the mode a new file gets.
        fd_ = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) {
            temp_ = temp;
            return true;
        }
        if (errno != EEXIST) break;
    }
    Fail(Step::Making);
    return false;
}

bool HostFileReplacement::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return false;
    if (size == 0) return true;
    // With 60000 bytes held, 10000 more would pass 65536, so the held ones go out first and the
    // new ones are then buffered.
    if (buffer_.size() + size > BufferSize && !Flush()) return false;
    // A block this large skips the buffer. The buffer is empty by now, either flushed above or
    // empty already, so the bytes keep their order.
    if (size >= BufferSize) {
        std::string_view whole(static_cast<const char*>(data), size);
        if (WriteAll(fd_, whole)) return true;
        Fail(Step::Writing);
        return false;
    }
    buffer_.append(static_cast<const char*>(data), size);
    return true;
}

bool HostFileReplacement::Overwrite(std::uint64_t offset, const void* data, std::size_t size) {
    // Held bytes must reach the file first, or a later flush could write over the patch. pwrite
    // leaves the file position alone, so the next Write still goes on where the last one ended.
    if (fd_ < 0 || !Flush()) return false;
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(Step::Writing);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool HostFileReplacement::Flush() {
    if (fd_ < 0) return false;
    const bool written = WriteAll(fd_, buffer_);
    buffer_.clear();
    if (!written) Fail(Step::Writing);
    return written;
}

bool HostFileReplacement::Finish() {
    if (fd_ < 0) return false;
    if (!Flush()) return false;
    // On the disk before it takes the old file's place, so that a crash leaves one or the other.
    if (sync_ == HostSync::Synced && fsync(fd_) != 0 && errno != EINVAL) {
        Fail(Step::Writing);
        return false;
    }
    const int fd = fd_;
    // Cleared before close, because Abandon would otherwise close the number again after a
    // failure, when it may already belong to another file.
    fd_ = -1;
    if (close(fd) != 0) {
        Fail(Step::Writing);
        return false;
    }
    if (rename(temp_.c_str(), path_.c_str()) != 0) {
        Fail(Step::Placing);
        return false;
    }
    temp_.clear();
    if (sync_ == HostSync::Unsynced) return true;
    const std::size_t slash = path_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder puts the rename itself on the disk. A failure here is passed over, since
    // the new file is already in place.
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

void HostFileReplacement::Fail(Step step) {
    // The first error wins. errno has to be read before Abandon, whose close and unlink may change
    // it.
    if (failedAt_ == Step::None) {
        failedAt_ = step;
        error_ = errno;
    }
    Abandon();
}

// May be called at any time: with nothing open and no temporary name there is nothing to undo,
// which is why the destructor can call it after a successful Finish.
void HostFileReplacement::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    buffer_.clear();
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

std::string HostFileReplacement::ErrorText() const { return error_ ? std::strerror(error_) : ""; }

bool ListHostFolder(const std::string& path, std::vector<HostDirEntry>& entries) {
    entries.clear();
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (std::string& n : names) {
        // An entry that stat cannot reach, such as a link with no target, keeps this kind and is
        // listed all the same.
        HostEntryKind kind = HostEntryKind::Other;
        HostPathKind(path + "/" + n, kind);
        entries.push_back({std::move(n), kind});
    }
    return true;
}

bool HostPathKind(const std::string& path, HostEntryKind& kind, unsigned* permissions) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    kind = KindOf(st.st_mode);
    if (permissions) *permissions = static_cast<unsigned>(st.st_mode) & 07777u;
    return true;
}

bool HostEntryDetails(const std::string& path, HostEntryInfo& info) {
    info = HostEntryInfo{};
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        info.IsLink = true;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n >= 0) info.LinkTarget.assign(buffer.data(), static_cast<std::size_t>(n));
        // From here st describes what the link leads to. A dangling link still returns true, but
        // leaves before Reaches is set.
        if (stat(path.c_str(), &st) != 0) return true;
    }
    info.Reaches = true;
    info.Kind = KindOf(st.st_mode);
    info.Permissions = static_cast<unsigned>(st.st_mode) & 07777u;
    info.Device = static_cast<std::uint64_t>(st.st_dev);
    info.Inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool MakeHostSymlink(const std::string& target, const std::string& path) {
    if (symlink(target.c_str(), path.c_str()) == 0) return true;
    if (errno != EEXIST) return false;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string beside = dir + "/.zk-link-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (symlink(target.c_str(), beside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // rename swaps the new link in for a file or link in one step, but fails when path is a
        // folder.
        if (rename(beside.c_str(), path.c_str()) == 0) return true;
        unlink(beside.c_str());
        return false;
    }
    return false;
}

bool HostFileIsExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool ChangeHostDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool HostPathId(const std::string& path, HostFileId& id) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    id.Device = static_cast<unsigned long long>(st.st_dev);
    id.Inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

bool HostPathStamp(const std::string& path, HostFileStamp& stamp) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    stamp.Size = static_cast<unsigned long long>(st.st_size);
    stamp.ModifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

std::string HostRealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string out = real;
    std::free(real);
    return out;
}

HostMakeDir MakeHostFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return HostMakeDir::Made;
    // Whatever the host's reason, what stands there now tells the answer.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return HostMakeDir::Failed;
    if (S_ISLNK(st.st_mode)) return HostMakeDir::LinkInTheWay;
    return S_ISDIR(st.st_mode) ? HostMakeDir::Existed : HostMakeDir::FileInTheWay;
}

bool MakeHostFolders(const std::string& path) {
    // The search starts at 1 to pass a leading slash. For /a/b//c the parts are /a, /a/b, /a/b/
    // and /a/b//c, and the third is skipped for its trailing slash.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (!part.empty() && part.back() != '/') {
            const HostMakeDir made = MakeHostFolder(part);
            // A link is let through, as it may lead to a folder; the check at the end follows it
            // and decides.
            if (made == HostMakeDir::Failed || made == HostMakeDir::FileInTheWay) return false;
        }
        if (end == std::string::npos) break;
    }
    HostEntryKind kind;
    return HostPathKind(path, kind) && kind == HostEntryKind::Directory;
}

bool RemoveHostTree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
    // Contents come before their folder, and links are not followed, so the walk stays out of the
    // folders they lead to. The result is ignored because the lstat below settles whether the tree
    // is gone.
    nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string MakeHostScratchFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

HostLink PlaceHostLink(const std::string& target, const std::string& link) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        // Unlike in MakeHostSymlink, a file found under this name is refused, not replaced.
        if (!S_ISLNK(st.st_mode)) return HostLink::InTheWay;
        std::string old(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = readlink(link.c_str(), old.data(), old.size());
        // A target that fills the whole buffer may have been cut short, so only a shorter one is
        // compared.
        if (n >= 0 && static_cast<std::size_t>(n) < old.size() && old.substr(0, static_cast<std::size_t>(n)) == target)
            return HostLink::Kept;
        // Made beside it and renamed over it, so that the name is never missing.
        const std::string scratch = link + ".new-link";
        unlink(scratch.c_str());
        if (symlink(target.c_str(), scratch.c_str()) != 0) return HostLink::Failed;
        if (rename(scratch.c_str(), link.c_str()) != 0) {
            unlink(scratch.c_str());
            return HostLink::Failed;
        }
        return HostLink::Placed;
    }
    return symlink(target.c_str(), link.c_str()) == 0 ? HostLink::Placed : HostLink::Failed;
}
