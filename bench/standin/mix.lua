-- A mix of signed-in reads for wrk.
-- Arguments (after "--"): memid token shopid period total threads.
-- Each thread stops after its share of `total` responses. A reply that is not HTTP 2xx
-- (counted by wrk) or whose returnCode is not "0000" counts as an error. wrk itself waits for
-- its whole -d duration, so the throughput is worked out from the threads' own wall clock.

local ffi = require("ffi")
ffi.cdef [[
    typedef struct { long tv_sec; long tv_usec; } timeval;
    int gettimeofday(timeval *tv, void *tz);
]]
local function now()
    local tv = ffi.new("timeval")
    ffi.C.gettimeofday(tv, nil)
    return tonumber(tv.tv_sec) + tonumber(tv.tv_usec) / 1e6
end

local threads = {}

function setup(thread)
    table.insert(threads, thread)
end

function init(args)
    local memid, token, shopid, period = args[1], args[2], args[3], args[4]
    local total, thread_count = tonumber(args[5]), tonumber(args[6])
    local signed = '"memid":"' .. memid .. '","token":"' .. token .. '"'
    local bodies = {
        { "myshoplist", "{" .. signed .. "}" },
        { "shopdetail", "{" .. signed .. ',"shopid":"' .. shopid .. '"}' },
        { "commissionlist", "{" .. signed .. "}" },
        { "commissiondetail", "{" .. signed .. ',"period":"' .. period .. '"}' },
        { "categorylist", "{" .. signed .. "}" },
        { "provincelist", "{" .. signed .. "}" },
        { "subprovincelist", "{" .. signed .. ',"provinceid":"50"}' },
        { "districtlist", "{" .. signed .. ',"subprovinceid":"5001"}' },
        { "getalbumlist", "{" .. signed .. ',"shopid":"' .. shopid .. '"}' },
        { "outstandinglist", "{" .. signed .. "}" },
        { "outstandingbyshop", "{" .. signed .. ',"shopid":"' .. shopid .. '"}' },
        { "paymentlist", "{" .. signed .. "}" },
        { "getmemberinfo", "{" .. signed .. "}" },
    }
    requests = {}
    for i, entry in ipairs(bodies) do
        requests[i] = wrk.format("POST", "/apis/v1.0.3/" .. entry[1], nil, entry[2])
    end
    next_request = 0
    responses = 0
    refused = 0
    share = math.ceil(total / thread_count)
    started = now()
    finished = 0
end

function request()
    next_request = next_request % #requests + 1
    return requests[next_request]
end

function response(status, headers, body)
    responses = responses + 1
    if status >= 200 and status < 300 and not string.find(body, '"returnCode":"0000"', 1, true) then
        refused = refused + 1
    end
    if responses == share then
        finished = now()
        wrk.thread:stop()
    end
end

function done(summary, latency, requests)
    local refused_total, first, last, complete = 0, math.huge, 0, true
    for _, thread in ipairs(threads) do
        refused_total = refused_total + thread:get("refused")
        first = math.min(first, thread:get("started"))
        local finished = thread:get("finished")
        if finished == 0 then complete = false end
        last = math.max(last, finished)
    end
    local e = summary.errors
    local transport = e.connect + e.read + e.write + e.timeout
    local seconds = complete and (last - first) or (summary.duration / 1e6)
    io.write(string.format("requests: %d%s\n", summary.requests, complete and "" or " (stopped by the duration)"))
    io.write(string.format("seconds: %.2f\n", seconds))
    io.write(string.format("throughput: %.0f requests/s\n", summary.requests / seconds))
    io.write(string.format("latency p50: %.2f ms\n", latency:percentile(50) / 1000))
    io.write(string.format("latency p99: %.2f ms\n", latency:percentile(99) / 1000))
    io.write(string.format("errors: %d (transport %d, non-2xx %d, refused %d)\n",
        transport + e.status + refused_total, transport, e.status, refused_total))
end
