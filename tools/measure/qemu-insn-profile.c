/* A qemu TCG plugin that counts the guest instructions each translated block executes
 * and, when the program exits, writes one line "ADDRESS COUNT" (hex guest address of the
 * block, decimal instructions) per block that ran to the file named by QEMU_PROFILE_OUT.
 * tools/measure/arm-frame-profile turns two such files into instructions per frame by
 * function. Same plugin interface (version 1) as qemu-insn-count.c. Build:
 *   gcc -shared -fPIC -O2 -o libqemu-insn-profile.so tools/measure/qemu-insn-profile.c */
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef uint64_t qemu_plugin_id_t;
typedef struct qemu_info_t qemu_info_t;
struct qemu_plugin_tb;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb *tb);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void *userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *tb);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb *tb, enum qemu_plugin_op op, void *ptr,
                                              uint64_t imm);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void *userdata);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

/* One translated block; a block translated again gets a record of its own. */
struct Block {
    uint64_t address;
    uint64_t instructions;
    struct Block *next;
};

static struct Block *blocks;

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb)
{
    (void)id;
    struct Block *block = calloc(1, sizeof *block);
    if (block == NULL)
        return;
    block->address = qemu_plugin_tb_vaddr(tb);
    block->next = blocks;
    blocks = block;
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &block->instructions,
                                             qemu_plugin_tb_n_insns(tb));
}

static void OnExit(qemu_plugin_id_t id, void *userdata)
{
    (void)id;
    (void)userdata;
    const char *path = getenv("QEMU_PROFILE_OUT");
    FILE *out = path != NULL ? fopen(path, "w") : NULL;
    if (out == NULL) {
        fprintf(stderr, "qemu-insn-profile: set QEMU_PROFILE_OUT to a writable file\n");
        return;
    }
    for (const struct Block *b = blocks; b != NULL; b = b->next)
        if (b->instructions != 0)
            fprintf(out, "%" PRIx64 " %" PRIu64 "\n", b->address, b->instructions);
    fclose(out);
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                                               int argc, char **argv)
{
    (void)info;
    (void)argc;
    (void)argv;
    qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
    qemu_plugin_register_atexit_cb(id, OnExit, NULL);
    return 0;
}
