#!/usr/bin/env python3
"""Names the URIs that cannot be fetched, for the legs' probes (tools/testing/legs.sh).

Reads URIs (http, https, file) from stdin, one a line, and prints each one that cannot be
fetched as "URI<TAB>why", in the order given; prints nothing when all can be.
  unfetchable.py [--proxy URL] < uris
http asks only for the headers, over a few kept-alive connections a host (one name lookup
each, as many lookups at once can fail), through the proxy apt is given; errors of the
network are retried.
"""

import argparse
import collections
import concurrent.futures
import http.client
import os
import sys
import time
import urllib.parse

# Connections a host, and attempts a URI before its error is reported.
CONNECTIONS_PER_HOST = 4
ATTEMPTS = 4
TIMEOUT_SECONDS = 30


def connect(scheme, netloc, proxy):
    kind = http.client.HTTPSConnection if scheme == "https" else http.client.HTTPConnection
    if proxy is None:
        return kind(netloc, timeout=TIMEOUT_SECONDS)
    conn = kind(proxy.netloc, timeout=TIMEOUT_SECONDS)
    if scheme == "https":
        conn.set_tunnel(netloc)
    return conn


def request_target(uri, scheme, proxy):
    """What HEAD asks for: the whole URI of a plain http proxy, else the path and query."""
    if proxy is not None and scheme == "http":
        return uri
    parts = urllib.parse.urlsplit(uri)
    return (parts.path or "/") + ("?" + parts.query if parts.query else "")


def check_all(scheme, netloc, uris, proxy):
    """[(uri, why or None)] for URIs of one host, over one connection kept while it lasts."""
    out, conn = [], None
    for uri in uris:
        target = request_target(uri, scheme, proxy)
        why = None
        for attempt in range(ATTEMPTS):
            try:
                conn = conn or connect(scheme, netloc, proxy)
                conn.request("HEAD", target)
                response = conn.getresponse()
                response.read()
                why = None if response.status < 400 else "%d %s" % (response.status, response.reason)
                if response.will_close:
                    conn.close()
                    conn = None
                break
            except Exception as e:  # any failure of the network is the URI's answer
                conn = None
                why = str(e) or type(e).__name__
                time.sleep(0.5 * (attempt + 1))
        out.append((uri, why))
    return out


def unfetchable(uris, proxy):
    """{uri: why or None} for every URI."""
    groups, results = collections.defaultdict(list), {}
    for uri in uris:
        parts = urllib.parse.urlsplit(uri)
        if parts.scheme == "file":
            results[uri] = None if os.path.isfile(urllib.parse.unquote(parts.path)) else "not found"
        else:
            groups[(parts.scheme, parts.netloc)].append(uri)
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        jobs = [pool.submit(check_all, scheme, netloc, members[i::CONNECTIONS_PER_HOST], proxy)
                for (scheme, netloc), members in groups.items()
                for i in range(min(CONNECTIONS_PER_HOST, len(members)))]
        for job in jobs:
            results.update(job.result())
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--proxy", default="", help="the http proxy apt uses (none when empty)")
    args = parser.parse_args()
    proxy = urllib.parse.urlsplit(args.proxy) if args.proxy else None
    uris = [line.strip() for line in sys.stdin if line.strip()]
    results = unfetchable(uris, proxy)
    for uri in uris:
        if results[uri]:
            print(uri + "\t" + results[uri])


if __name__ == "__main__":
    main()
