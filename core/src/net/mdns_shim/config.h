/* The build settings libmdnsd's headers expect from their own build. */
#define HAVE_NETINET_IN_H 1
#define HAVE_SYS_SOCKET_H 1
