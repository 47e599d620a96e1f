/* Loaded after trickle's own library by slow_uplink.sh. trickle sets itself up at the first call
 * it catches, and that set-up is not safe against a second thread: a thread that reads a file
 * while another thread is still inside the set-up calls through a null pointer. The app starts
 * threads early (the font warm-up reads fontconfig's files while the main thread reads the tour),
 * so this library makes that first call from its constructor, while the process has one thread. */
#include <unistd.h>

__attribute__((constructor)) static void settleTrickle(void) {
  char byte;
  (void)read(-1, &byte, 0);
}
