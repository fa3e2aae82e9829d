/*
 * Wraps a libmdnsd daemon in a plain C interface. tv_mdns_query registers continuous queries, and
 * libmdnsd reports each answer through deliver_answer, which copies it into a tv_mdns_answer and
 * calls the caller's callback. Received datagrams go in through tv_mdns_in, datagrams to send come
 * out of tv_mdns_out, and tv_mdns_sleep_ms says how long until the next one is due. The
 * tv_mdns_packet functions build one response message of answers without a daemon. Query bindings
 * stay allocated until tv_mdns_free.
 */
#include "mdns_shim.h"

#include <stdlib.h>
#include <string.h>

#include <libmdnsd/mdnsd.h>

/* Pairs the caller's callback with its context so that a single C callback can serve every query.
   Bindings are chained so tv_mdns_free can release each one. */
typedef struct query_binding {
    tv_mdns_answer_fn callback;
    void* context;
    struct query_binding* next;
} query_binding;

struct tv_mdns {
    mdns_daemon_t* daemon;
    query_binding* bindings; /* freed with the daemon */
};

struct tv_mdns_packet {
    struct message* message;
    int answers;
};

/* Runs inside libmdnsd while it processes input. The copied name, rdname and rdata pointers still
   point into libmdnsd's answer, so a callback must copy whatever it keeps. Port and address are
   copied whatever the record type is, so they mean something only for SRV and A answers. */
static int deliver_answer(mdns_answer_t* answer, void* arg) {
    const query_binding* binding = (const query_binding*)arg;
    tv_mdns_answer out;
    memset(&out, 0, sizeof out);
    out.name = answer->name;
    out.type = answer->type;
    out.ttl = answer->ttl;
    out.rdname = answer->rdname;
    out.port = answer->srv.port;
    out.ipv4 = answer->ip.s_addr;
    out.rdata = answer->rdata;
    out.rdlen = answer->rdlen;
    binding->callback(&out, binding->context);
    return 0;
}

tv_mdns* tv_mdns_new(void) {
    tv_mdns* daemon = calloc(1, sizeof *daemon);
    if (!daemon) return NULL;
    daemon->daemon = mdnsd_new(QCLASS_IN, 1000);
    if (!daemon->daemon) {
        free(daemon);
        return NULL;
    }
    return daemon;
}

void tv_mdns_free(tv_mdns* daemon) {
    if (!daemon) return;
    /* The daemon is freed before the bindings because libmdnsd holds a pointer to each binding as
       its query context. */
    mdnsd_shutdown(daemon->daemon);
    mdnsd_free(daemon->daemon);
    while (daemon->bindings) {
        query_binding* next = daemon->bindings->next;
        free(daemon->bindings);
        daemon->bindings = next;
    }
    free(daemon);
}

/* libmdnsd keeps the context pointer of a query, so each binding lives as
 * long as the daemon. */
void tv_mdns_query(tv_mdns* daemon, const char* name, int type, tv_mdns_answer_fn callback, void* context) {
    /* A query without a callback is handed on without a binding, which ends it, so nothing is
       allocated. */
    if (!callback) {
        mdnsd_query(daemon->daemon, name, type, NULL, NULL);
        return;
    }
    query_binding* binding = malloc(sizeof *binding);
    /* If allocation fails, the query is silently not started. */
    if (!binding) return;
    binding->callback = callback;
    binding->context = context;
    binding->next = daemon->bindings;
    daemon->bindings = binding;
    mdnsd_query(daemon->daemon, name, type, deliver_answer, binding);
}

int tv_mdns_in(tv_mdns* daemon, const unsigned char* packet, size_t length, uint32_t ip_be, uint16_t port_be) {
    if (length > TV_MDNS_MAX_PACKET) return -1;
    /* message_parse needs a writable buffer, so the const datagram is copied into a fresh zeroed
       one. The result stays -1 when either allocation fails or the bytes do not parse. */
    unsigned char* buffer = calloc(1, MAX_PACKET_LEN);
    struct message* message = calloc(1, sizeof *message);
    int result = -1;
    if (buffer && message) {
        memcpy(buffer, packet, length);
        if (message_parse(message, buffer) == 0) {
            struct in_addr from;
            from.s_addr = ip_be;
            mdnsd_in(daemon->daemon, message, from, port_be);
            result = 0;
        }
    }
    free(message);
    free(buffer);
    return result;
}

/* The caller's buffer must hold TV_MDNS_MAX_PACKET bytes. ip_be and port_be are written only when
   a packet is returned; on 0 they keep their old values. */
size_t tv_mdns_out(tv_mdns* daemon, unsigned char* buffer, uint32_t* ip_be, uint16_t* port_be) {
    struct message* message = calloc(1, sizeof *message);
    if (!message) return 0;
    struct in_addr to;
    unsigned short port = 0;
    size_t length = 0;
    if (mdnsd_out(daemon->daemon, message, &to, &port) > 0) {
        length = (size_t)message_packet_len(message);
        memcpy(buffer, message_packet(message), length);
        *ip_be = to.s_addr;
        *port_be = port;
    }
    free(message);
    return length;
}

long tv_mdns_sleep_ms(tv_mdns* daemon) {
    const struct timeval* wait = mdnsd_sleep(daemon->daemon);
    /* Sub-millisecond remainders are dropped: 1 s and 2500 us give 1002. */
    return wait->tv_sec * 1000L + wait->tv_usec / 1000L;
}

/* Walks every cached answer for name and type with mdnsd_list's cursor. A records match on
   address. Other types match on target only when both targets are non-null, so a null rdname
   matches every answer. The result is the largest ttl, e.g. targets with expiries 100 and 160 give
   160. */
unsigned long tv_mdns_cached_expiry(tv_mdns* daemon, const char* name, int type, const char* rdname, uint32_t ipv4) {
    unsigned long latest = 0;
    mdns_answer_t* answer = NULL;
    while ((answer = mdnsd_list(daemon->daemon, name, type, answer)) != NULL) {
        int same = 1;
        if (type == QTYPE_A) same = answer->ip.s_addr == ipv4;
        else if (rdname && answer->rdname) same = strcmp(answer->rdname, rdname) == 0;
        if (same && answer->ttl > latest) latest = answer->ttl;
    }
    return latest;
}

tv_mdns_packet* tv_mdns_packet_new(void) {
    tv_mdns_packet* packet = calloc(1, sizeof *packet);
    if (!packet) return NULL;
    packet->message = calloc(1, sizeof *packet->message);
    if (!packet->message) {
        free(packet);
        return NULL;
    }
    /* Marks the message as an authoritative response, not a query. */
    packet->message->header.qr = 1;
    packet->message->header.aa = 1;
    return packet;
}

void tv_mdns_packet_ptr(tv_mdns_packet* packet, const char* name, unsigned long ttl, const char* target) {
    message_an(packet->message, (char*)name, QTYPE_PTR, QCLASS_IN, ttl);
    message_rdata_name(packet->message, (char*)target);
    packet->answers++;
}

void tv_mdns_packet_srv(tv_mdns_packet* packet, const char* name, unsigned long ttl, uint16_t port,
                        const char* target) {
    message_an(packet->message, (char*)name, QTYPE_SRV, QCLASS_IN, ttl);
    message_rdata_srv(packet->message, 0, 0, port, (char*)target);
    packet->answers++;
}

void tv_mdns_packet_txt(tv_mdns_packet* packet, const char* name, unsigned long ttl, const unsigned char* rdata,
                        uint16_t length) {
    message_an(packet->message, (char*)name, QTYPE_TXT, QCLASS_IN, ttl);
    message_rdata_raw(packet->message, (unsigned char*)rdata, length);
    packet->answers++;
}

void tv_mdns_packet_a(tv_mdns_packet* packet, const char* name, unsigned long ttl, uint32_t ip_be) {
    struct in_addr address;
    address.s_addr = ip_be;
    message_an(packet->message, (char*)name, QTYPE_A, QCLASS_IN, ttl);
    message_rdata_ipv4(packet->message, address);
    packet->answers++;
}

const unsigned char* tv_mdns_packet_bytes(tv_mdns_packet* packet, size_t* length) {
    *length = (size_t)message_packet_len(packet->message);
    return message_packet(packet->message);
}

void tv_mdns_packet_free(tv_mdns_packet* packet) {
    if (!packet) return;
    free(packet->message);
    free(packet);
}
