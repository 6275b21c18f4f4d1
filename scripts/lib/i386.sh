# i386 programs and binfmt_misc, shared by scripts/setup, tests/setup/binfmt.sh
# and scripts/test-on-debian. Source it from bash; it sets no shell options.
#
#   i386_magic, i386_mask        what a binfmt_misc entry for i386 ELF programs
#                                matches: the mask takes e_type 2 and 3 alike
#                                (ET_EXEC and ET_DYN)
#   i386_register NAME INTERPRETER [FLAGS]
#                                the line that registers NAME, for
#                                binfmt_misc's register file
#   i386_entries [BINFMT]        the enabled entries of binfmt_misc (mounted on
#                                BINFMT, /proc/sys/fs/binfmt_misc by default) that
#                                take i386 ELF programs, ours or another's: NAME
#                                INTERPRETER, one a line
#   i386_probe DIR               makes DIR/exit, a static i386 program that only
#                                exits 0, with the host's own as and ld
#                                (binutils): whether it runs tells whether i386
#                                programs run here
#   binfmt_names                 the names of all binfmt_misc's entries
#   binfmt_remove NAME           removes the entry NAME, printing its interpreter

i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

i386_register() { echo ":$1:M::$i386_magic:$i386_mask:$2:${3:-}"; }

i386_probe() {
  printf '.globl _start\n_start:\n  movl $1, %%eax\n  xorl %%ebx, %%ebx\n  int $0x80\n' >"$1/exit.s"
  as --32 -o "$1/exit.o" "$1/exit.s" && ld -m elf_i386 -o "$1/exit" "$1/exit.o"
}

i386_entries() {
  local f binfmt=${1:-/proc/sys/fs/binfmt_misc}
  for f in "$binfmt"/*; do
    case ${f##*/} in register | status) continue ;; esac
    [ -f "$f" ] && grep -qx enabled "$f" && grep -q '^magic 7f454c46010101.*0300$' "$f" || continue
    echo "${f##*/} $(sed -n 's/^interpreter //p' "$f")"
  done 2>/dev/null
}

# binfmt_do SCRIPT [ARG...]: SCRIPT under bash, with ARGs as $1..., where
# binfmt_misc is mounted on /proc/sys/fs/binfmt_misc: here, or, when it is not
# mounted here, in a mount namespace of its own that ends with SCRIPT (the
# entries are the kernel's all the same).
binfmt_do() {
  local script=$1
  shift
  if [ -e /proc/sys/fs/binfmt_misc/register ]; then
    bash -c "$script" binfmt "$@"
  else
    unshare --mount --propagation private bash -c \
      "mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc && { $script; }" binfmt "$@"
  fi
}

# binfmt_names: the names of binfmt_misc's entries, one a line.
binfmt_names() {
  binfmt_do 'for f in /proc/sys/fs/binfmt_misc/*; do
    case ${f##*/} in register | status) ;; *) echo "${f##*/}" ;; esac
  done'
}

# binfmt_remove NAME: removes the entry NAME; prints its interpreter.
binfmt_remove() {
  binfmt_do 'e=/proc/sys/fs/binfmt_misc/$1
    sed -n "s/^interpreter //p" "$e" && echo -1 >"$e"' "$1"
}
