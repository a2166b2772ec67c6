#pragma once
/* The crash child's power-cut mode: a model of a file system that keeps
 * nothing in order. A file's bytes reach the disk only with a flush of the
 * file; a name made, renamed or removed in a folder only with a flush of
 * that folder; a flush of the whole file system keeps everything. Before
 * each flush (the only moments what is on the disk changes) the recorder
 * writes down the tree a power cut would leave there, with what the
 * operation had called saved by then:
 *
 *   <folder>/cut-<n>.txt   lines "D\t<path>" (a folder), "F\t<path>\t<copy
 *                          of its bytes, empty for none>", "L\t<path>\t<link
 *                          target>", paths relative to the watched root,
 *                          then "C\t<claim>" for each thing called saved
 *   <folder>/data/         the copies
 *
 * The disk-change shim calls these while armed; the operation calls
 * power_cut_claim. */
#ifdef __cplusplus
extern "C" {
#endif

/* Takes everything below `root` as on the disk; off when `folder` is empty. */
void power_cut_arm(const char* root, const char* folder);
/* Writes the cut after the last flush. */
void power_cut_finish(void);
/* A new file at `fd`, a new folder at `path` from `dirfd`. */
void power_cut_created(int fd);
void power_cut_made_folder(int dirfd, const char* path);
/* Before a flush of the file or folder at `fd`, or of the whole file system. */
void power_cut_flushing(int fd);
void power_cut_flushing_everything(void);
/* Something the operation has told its user is saved. */
void power_cut_claim(const char* text);

#ifdef __cplusplus
}
#endif
