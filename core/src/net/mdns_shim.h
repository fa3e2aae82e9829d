#pragma once

/* A small C interface over libmdnsd, whose own headers cannot be included
 * from C++. Not thread-safe: drive one daemon from one thread. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { TV_MDNS_A = 1, TV_MDNS_PTR = 12, TV_MDNS_TXT = 16, TV_MDNS_AAAA = 28, TV_MDNS_SRV = 33 };
enum { TV_MDNS_MAX_PACKET = 65535 };

typedef struct tv_mdns tv_mdns;

typedef struct tv_mdns_answer {
    const char* name;
    int type;
    unsigned long ttl;  /* absolute expiry in seconds since the epoch; 0: gone */
    const char* rdname; /* PTR and SRV target */
    uint16_t port;      /* SRV */
    uint32_t ipv4;      /* A, network byte order */
    const unsigned char* rdata;
    uint16_t rdlen;
} tv_mdns_answer;

typedef void (*tv_mdns_answer_fn)(const tv_mdns_answer* answer, void* context);

tv_mdns* tv_mdns_new(void);
/* Shuts the daemon down and frees it. */
void tv_mdns_free(tv_mdns* daemon);

/* Starts (or, with callback NULL, ends) a continuous query. */
void tv_mdns_query(tv_mdns* daemon, const char* name, int type, tv_mdns_answer_fn callback, void* context);

/* Hands one received datagram to the daemon; 0 when it could be parsed. */
int tv_mdns_in(tv_mdns* daemon, const unsigned char* packet, size_t length, uint32_t ip_be, uint16_t port_be);

/* The next datagram to send into buffer (TV_MDNS_MAX_PACKET bytes): its
 * length, or 0 when nothing is due. */
size_t tv_mdns_out(tv_mdns* daemon, unsigned char* buffer, uint32_t* ip_be, uint16_t* port_be);

/* Milliseconds until tv_mdns_out has something to send. */
long tv_mdns_sleep_ms(tv_mdns* daemon);

/* The latest expiry among the cached answers for name and type whose
 * target (PTR, SRV) or address (A) matches; 0 when none is cached. */
unsigned long tv_mdns_cached_expiry(tv_mdns* daemon, const char* name, int type, const char* rdname, uint32_t ipv4);

/* Builds one response packet of answers (tests and tools). */
typedef struct tv_mdns_packet tv_mdns_packet;
tv_mdns_packet* tv_mdns_packet_new(void);
void tv_mdns_packet_ptr(tv_mdns_packet* packet, const char* name, unsigned long ttl, const char* target);
void tv_mdns_packet_srv(tv_mdns_packet* packet, const char* name, unsigned long ttl, uint16_t port, const char* target);
void tv_mdns_packet_txt(tv_mdns_packet* packet, const char* name, unsigned long ttl, const unsigned char* rdata,
                        uint16_t length);
void tv_mdns_packet_a(tv_mdns_packet* packet, const char* name, unsigned long ttl, uint32_t ip_be);
/* The wire bytes (valid until the packet is freed). */
const unsigned char* tv_mdns_packet_bytes(tv_mdns_packet* packet, size_t* length);
void tv_mdns_packet_free(tv_mdns_packet* packet);

#ifdef __cplusplus
}
#endif
