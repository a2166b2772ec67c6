#include "lockdown.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace zelk::pictures {

namespace {

// The calls refused: every way to name a file, a device or an address, to
// start a program, or to reach another process. A refused call fails as
// a denied open does, which every decoder already handles; all else (memory,
// threads, reading and writing the descriptors already open) goes on.
constexpr int kRefused[] = {
    __NR_open, __NR_openat, __NR_openat2, __NR_creat, __NR_open_by_handle_at, __NR_name_to_handle_at,
    __NR_socket, __NR_socketpair, __NR_connect, __NR_bind, __NR_listen, __NR_accept, __NR_accept4,
    __NR_execve, __NR_execveat, __NR_fork, __NR_vfork,
    __NR_mknod, __NR_mknodat, __NR_link, __NR_linkat, __NR_symlink, __NR_symlinkat, __NR_unlink,
    __NR_unlinkat, __NR_rename, __NR_renameat, __NR_renameat2, __NR_mkdir, __NR_mkdirat, __NR_rmdir,
    __NR_truncate, __NR_chmod, __NR_fchmodat, __NR_chown, __NR_lchown, __NR_fchownat, __NR_chdir,
    __NR_ptrace, __NR_process_vm_readv, __NR_process_vm_writev,
    __NR_io_uring_setup, __NR_mount, __NR_umount2, __NR_pivot_root, __NR_chroot, __NR_memfd_create,
};

}  // namespace

bool lockDown() {
  std::vector<sock_filter> program;
  // Another architecture's numbers (x32, i386) mean other calls: ended.
  program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  for (const int call : kRefused) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace zelk::pictures
