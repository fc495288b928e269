/*
 * Sends the lines waiting in an AnalyticsQueue to a web address, batch by batch. Each try takes a
 * batch with peek, posts it, turns the HTTP status into an Outcome with classify and hands both to
 * settle, which confirms the batch or sets the next try. With threads, run does this on its own
 * thread, and mutex_ guards the flags it shares with flush and cancel. In the browser without
 * threads, poll starts a fetch and answered finishes the same path later. Refusals are only
 * counted while sending; poll logs them on its caller's thread.
 */
#include "engine/platform/AnalyticsSender.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
// The same condition in the header declares Transport, mutex_ and thread_, so the two must change
// together. A browser build with pthreads takes the thread path.
#define STACKRUN_SENDER_THREAD 1
#include <curl/curl.h>
#include <zlib.h>
#else
#include <emscripten.h>
#endif

namespace engine {

bool AnalyticsSender::validUrl(const std::string& url, std::string* why) {
    const auto scheme = url.find("://");
    const std::string name = scheme == std::string::npos ? "" : url.substr(0, scheme);
    if (name != "http" && name != "https") {
        if (why) *why = "the address must start with http:// or https://";
        return false;
    }
    const std::string rest = url.substr(scheme + 3);
    if (rest.empty() || rest[0] == '/' || rest[0] == ':' || rest[0] == '?') {
        if (why) *why = "the address has no host";
        return false;
    }
    // The cast matters where char is signed: bytes above 0x7f would turn negative and count as
    // control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            if (why) *why = "the address holds a space or a control character";
            return false;
        }
    return true;
}

// Whatever is neither 2xx nor a final 4xx falls through to Retry: 0 for no answer, and also a 302,
// since redirects are not followed.
AnalyticsSender::Outcome AnalyticsSender::classify(long status) {
    if (status >= 200 && status < 300) return Outcome::Sent;
    if (status >= 400 && status < 500 && status != 408 && status != 429) return Outcome::Refused;
    return Outcome::Retry;
}

// Carries out the outcome of one try. Only Sent and Refused confirm the batch; after Retry it is
// peeked again. The thread's loop calls this with mutex_ held, because it writes nextTry_ and
// flushAsked_.
void AnalyticsSender::settle(const AnalyticsQueue::Batch& b, Outcome o, Clock::time_point now) {
    switch (o) {
        case Outcome::Sent:
            queue_.confirm(b);
            ++batchesSent_;
            backoff_ = 0.0;
            nextTry_ = now;  // more may be waiting
            return;
        case Outcome::Refused:
            queue_.confirm(b);
            linesRefused_ += b.lines;
            nextTry_ = now;
            return;
        case Outcome::Retry:
            // From 0 the waits run 1, 2, 4, 8, 16 and then 30 seconds, as 32 is clamped. A Sent
            // starts the row again.
            backoff_ = std::clamp(backoff_ * 2.0, 1.0, kMaxBackoff);
            nextTry_ = now + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(backoff_));
            // A flush asked for during the failed send is dropped too, or it would skip the wait
            // just set.
            flushAsked_ = false;
            return;
    }
}

void AnalyticsSender::logRefusals() {
    // Read once, since the sending thread may raise the count meanwhile; what comes later is left
    // for the next call. With 12 refused and 5 logged, this reports 7.
    const std::uint64_t refused = linesRefused_;
    if (refused == refusedLogged_) return;
    logWarning(
        fmt::format("ANALYTICS BATCH REFUSED: {} events given up", refused - refusedLogged_));
    refusedLogged_ = refused;
}

#ifdef STACKRUN_SENDER_THREAD

namespace {

// Returns an empty string on failure. That cannot be mistaken for a result, as even empty text
// gives a gzip header and trailer.
std::string gzip(const std::string& text) {
    z_stream z{};
    // 15 is zlib's largest window, and adding 16 asks for a gzip wrapper instead of a zlib one.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

// curl takes any count other than the full one as a write error, and without a callback it would
// print the answer to stdout.
size_t discardBody(char*, size_t size, size_t n, void*) {
    return size * n;
}

}  // namespace

// One curl handle, kept for the connection it keeps open.
struct AnalyticsSender::Transport {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    std::atomic<bool>* abort = nullptr;          // sending was turned off: stop at once
    std::atomic<Clock::rep>* abortAt = nullptr;  // the exit's last try ends here

    // A result of 1 makes curl give up the transfer, so post returns 0. abortAt starts at the
    // clock's maximum, so no deadline applies until the destructor sets one.
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        const auto* t = static_cast<Transport*>(self);
        return t->abort->load() || Clock::now().time_since_epoch().count() > t->abortAt->load() ? 1
                                                                                                : 0;
    }

    Transport(const std::string& url, std::atomic<bool>* abortFlag,
              std::atomic<Clock::rep>* abortTime)
        : abort(abortFlag), abortAt(abortTime) {
        // Global set-up runs once per process, however many senders are made. If it or the handle
        // fails, curl stays null and each post returns 0, which counts as Retry.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!initialised || !(curl = curl_easy_init())) return;
        headers = curl_slist_append(headers, "Content-Type: application/x-ndjson");
        headers = curl_slist_append(headers, "Content-Encoding: gzip");
        // An empty value removes the "Expect: 100-continue" header that curl may add to larger
        // posts, and the wait for its answer.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // The address is the studio's, from content or the command line: plain web requests only,
        // never a redirect to somewhere else.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Transfers run off the main thread, where curl must not use signals for its timeouts.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
        // curl leaves the progress callback off by default; without this line neither abort nor
        // abortAt would stop a transfer.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transport::progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    }
    ~Transport() {
        if (curl) curl_easy_cleanup(curl);
        // The handle uses this list without copying it, so the list is freed after the handle.
        curl_slist_free_all(headers);
    }
    // The HTTP status, 0 when there was no answer.
    long post(const std::string& lines, long timeoutMs) {
        if (!curl) return 0;
        const std::string body = gzip(lines);
        if (body.empty()) return 0;
        // The size must be given: compressed data can hold zero bytes, where curl would otherwise
        // end the body. curl does not copy the body either, so it has to live until the transfer
        // is over.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK) return 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
};

// Transport gets url_, not the parameter, which has been moved from by then.
AnalyticsSender::AnalyticsSender(AnalyticsQueue& queue, std::string url)
    : queue_(queue),
      url_(std::move(url)),
      transport_(std::make_unique<Transport>(url_, &abort_, &abortAt_)),
      thread_([this] { run(); }) {}

// Leaves lastTry_ set, so run sends what it can before it ends. After cancel the thread is already
// joined and nothing more goes out.
AnalyticsSender::~AnalyticsSender() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // A send still on its way is cut off once the last try's time is up.
    abortAt_ = (Clock::now() + std::chrono::milliseconds(static_cast<int>(kExitWait * 1000)))
                   .time_since_epoch()
                   .count();
    if (thread_.joinable()) thread_.join();
}

// Clearing lastTry_ makes run return without the last try, and abort_ cuts off a transfer under
// way. The lock is released before the join, since run needs it to finish.
void AnalyticsSender::cancel() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        lastTry_ = false;
    }
    abort_ = true;
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AnalyticsSender::flush() {
    {
        std::lock_guard lock(mutex_);
        flushAsked_ = true;
    }
    wake_.notify_all();
}

// With a thread doing the sending there is no page to hide and no fetch to answer, so these two do
// nothing.
void AnalyticsSender::pageHidden() {}
void AnalyticsSender::answered(int) {}
void AnalyticsSender::poll() {
    logRefusals();
}

void AnalyticsSender::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Wakes at nextTry_, or sooner for a stop or a flush; a flush therefore also cuts a
        // backoff short.
        wake_.wait_until(lock, nextTry_, [this] { return stop_ || flushAsked_; });
        if (stop_) break;
        const auto now = Clock::now();
        if (!flushAsked_ && now < nextTry_) continue;
        flushAsked_ = false;
        auto batch = queue_.peek();
        if (!batch) {
            // The interval is waited only once the queue is empty. After a Sent, nextTry_ is now,
            // so a backlog goes batch after batch.
            nextTry_ = now + std::chrono::seconds(static_cast<int>(kInterval));
            continue;
        }
        // Unlocked during the post, so that flush and cancel never wait for the network.
        lock.unlock();
        const long status = transport_->post(batch->body, 10000);
        lock.lock();
        settle(*batch, classify(status), Clock::now());
    }
    if (!lastTry_) return;
    // The last try: what is waiting goes while the receiver answers, for at most kExitWait.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<int>(kExitWait * 1000));
    lock.unlock();
    while (Clock::now() < deadline) {
        auto batch = queue_.peek();
        if (!batch) break;
        // Worked out anew for each batch, so all of them share one deadline: if the first takes
        // 500 ms, the next gets about 1500. The floor of 1 matters because curl reads a timeout of
        // 0 as no limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const long status =
            transport_->post(batch->body, std::max<long>(1, static_cast<long>(left)));
        const Outcome o = classify(status);
        settle(*batch, o, Clock::now());
        if (o == Outcome::Retry) break;
    }
}

#else  // the browser

namespace {
AnalyticsSender* g_sender = nullptr;  // the one the page's callbacks reach
}

// (EM_JS bodies pass through the C preprocessor, which splits "=>" and "===": plain functions.)
EM_JS(void, web_analytics_post, (const char* url, const char* body, int size), {
    var u = UTF8ToString(url);
    var bytes = HEAPU8.slice(body, body + size);
    var done = function(status) {
        if (Module["_stackrun_analytics_answered"]) Module["_stackrun_analytics_answered"](status);
    };
    var send = function(data) {
        // The promise resolves for any HTTP status, so a 500 arrives through r.status; only a
        // failed request rejects and reports 0. A text/plain body needs no CORS preflight.
        fetch(u, {
            method : "POST",
            body : data,
            keepalive : true,
            mode : "cors",
            headers : {"Content-Type" : "text/plain"}
        })
            .then(
                function(r) { done(r.status); }, function() { done(0); });
    };
    // Compressed where the browser can; the receiver tells gzip by its first bytes.
    if (typeof CompressionStream == "function") {
        // Runs on after this function has returned, which is fine because bytes is a copy of the
        // heap. If compression fails, the plain lines go instead.
        new Response(new Blob([bytes]).stream().pipeThrough(new CompressionStream("gzip")))
            .arrayBuffer()
            .then(
                send, function() { send(bytes); });
    } else {
        send(bytes);
    }
});

EM_JS(void, web_analytics_beacon, (const char* url, const char* body, int size), {
    try {
        // Goes uncompressed: CompressionStream works asynchronously, and a hidden page may not
        // live long enough for it.
        navigator.sendBeacon(UTF8ToString(url), new Blob([HEAPU8.slice(body, body + size)], {
                                 type:
                                     "text/plain"
                             }));
    } catch (e) {
    }
});

// The listeners are never removed, so the flag on Module keeps a second sender from adding another
// pair. They call exported functions, not a particular sender.
EM_JS(void, web_analytics_listen, (), {
    if (Module.stackrunAnalyticsListening) return;
    Module.stackrunAnalyticsListening = true;
    document.addEventListener(
        "visibilitychange", function() {
            if (document.visibilityState == "hidden" && Module["_stackrun_analytics_hidden"])
                Module["_stackrun_analytics_hidden"]();
        });
    // Back online: what waited goes now, not at the end of the wait.
    addEventListener(
        "online", function() {
            if (Module["_stackrun_analytics_online"]) Module["_stackrun_analytics_online"]();
        });
});

// One request at a time: until answered clears inFlight_, further calls only log refusals.
void AnalyticsSender::poll() {
    const auto now = Clock::now();
    if (!inFlight_ && (flushAsked_ || now >= nextTry_)) {
        flushAsked_ = false;
        if (auto b = queue_.peek()) {
            inFlight_ = true;
            // Kept until the answer comes, because settle needs the batch to confirm it.
            flying_ = std::move(*b);
            web_analytics_post(url_.c_str(), flying_.body.data(),
                               static_cast<int>(flying_.body.size()));
        } else {
            nextTry_ = now + std::chrono::seconds(static_cast<int>(kInterval));
        }
    }
    logRefusals();
}

AnalyticsSender::AnalyticsSender(AnalyticsQueue& queue, std::string url)
    : queue_(queue), url_(std::move(url)) {
    g_sender = this;
    web_analytics_listen();
}

AnalyticsSender::~AnalyticsSender() {
    // A newer sender may have taken the pointer over; then it keeps its callbacks.
    if (g_sender == this) g_sender = nullptr;
}

// An answer that arrives after this finds no sender and is dropped, so its batch is not confirmed.
void AnalyticsSender::cancel() {
    if (g_sender == this) g_sender = nullptr;
}

// Only sets a mark; the next poll with nothing in flight sends.
void AnalyticsSender::flush() {
    flushAsked_ = true;
}

// The beacon's answer is never known: the lines stay queued and go again by fetch, and the
// receiver keeps one of each.
void AnalyticsSender::pageHidden() {
    if (auto b = queue_.peek())
        web_analytics_beacon(url_.c_str(), b->body.data(), static_cast<int>(b->body.size()));
}

void AnalyticsSender::answered(int status) {
    if (!inFlight_) return;
    inFlight_ = false;
    settle(flying_, classify(status), Clock::now());
}

extern "C" {
// EMSCRIPTEN_KEEPALIVE stops the linker from dropping functions that only JavaScript calls.
EMSCRIPTEN_KEEPALIVE void stackrun_analytics_answered(int status) {
    if (g_sender) g_sender->answered(status);
}
EMSCRIPTEN_KEEPALIVE void stackrun_analytics_hidden() {
    if (g_sender) g_sender->pageHidden();
}
EMSCRIPTEN_KEEPALIVE void stackrun_analytics_online() {
    if (g_sender) g_sender->flush();
}
}

#endif

}  // namespace engine
