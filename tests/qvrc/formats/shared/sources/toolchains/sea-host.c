/* A stand-in for Node's runtime: a small program that carries the single
   executable application's fuse, as node does, so that postject injects
   its blob into a file of kilobytes rather than into node's 99 MB. It
   exits with the fuse's last character: '1' once postject flipped it. */
volatile const char fuse[] = "NODE_SEA_FUSE_fce680ab2cc467b6e072b8b5df1996b2:0";
int main(void) { return fuse[sizeof fuse - 2]; }
