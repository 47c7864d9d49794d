/*
 * Answers HTTP requests on the loopback interface from one background thread, so that a test can
 * point a client at base() and afterwards check requests(). That thread takes one connection at a
 * time: it reads the request's head, records the path, asks the handler for the reply, sends it
 * and closes. Since the path is recorded before the reply goes out, a client that has its answer
 * also finds its path in requests(). The handler runs on the server's thread, so whatever it
 * shares with the test needs its own synchronisation.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A small HTTP server on 127.0.0.1 (a port of its own) for the tests: each request's path goes
    to the handler, whose text is sent back as the whole response. A handler that returns
    holdConnection keeps the connection open without answering until the server stops. */
class LoopbackHttpServer
{
public:
    static inline const std::string holdConnection = "<hold>";

    explicit LoopbackHttpServer (std::function<std::string (const std::string& path)> handlerToUse)
        : handler (std::move (handlerToUse))
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so servers that run side by side don't
        // collide; getsockname() below reads back which one it chose.
        address.sin_port = 0;
        ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::listen (listener, 8);
        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
        thread = std::thread ([this] { serve(); });
    }

    ~LoopbackHttpServer()
    {
        // The order matters: the flag ends the loop in serve(), join() waits for it, and only then
        // is the listener closed, so the thread never polls a closed descriptor.
        stop.store (true);
        thread.join();
        ::close (listener);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string (port); }
    int getPort() const noexcept { return port; }

    /** The paths requested so far, in order. */
    std::vector<std::string> requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return paths;
    }

    /** Builds a complete response with a Content-Length. */
    static std::string response (const std::string& status, const std::string& body, const std::string& headers = {})
    {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string (body.size())
               + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

private:
    void serve()
    {
        std::vector<int> held;

        while (! stop.load())
        {
            pollfd pfd { listener, POLLIN, 0 };

            // The 20 ms limit is what lets an idle server notice the stop flag.
            if (::poll (&pfd, 1, 20) <= 0)
                continue;

            const int connection = ::accept (listener, nullptr, nullptr);

            if (connection < 0)
                continue;

            const auto path = readRequestPath (connection);

            {
                const std::lock_guard<std::mutex> lock (mutex);
                paths.push_back (path);
            }

            // Called without the mutex held, so a handler may itself call requests().
            const auto reply = handler (path);

            if (reply == holdConnection)
            {
                held.push_back (connection);
                continue;
            }

            // send() may take only part of a long reply, hence the loop. MSG_NOSIGNAL turns a
            // client that has gone away into an error return; SIGPIPE would end the test process.
            for (size_t sent = 0; sent < reply.size();)
            {
                const auto n = ::send (connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);

                if (n <= 0)
                    break;

                sent += static_cast<size_t> (n);
            }

            ::shutdown (connection, SHUT_WR);
            ::close (connection);
        }

        for (const int connection : held)
            ::close (connection);
    }

    static std::string readRequestPath (int connection)
    {
        std::string request;
        char buffer[1024];

        // The head may arrive in several pieces. Reading ends at its blank line, at 64 KiB, after
        // 5 s of silence or when the client closes; a body is not waited for.
        while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            pollfd pfd { connection, POLLIN, 0 };

            if (::poll (&pfd, 1, 5000) <= 0)
                break;

            const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

            if (n <= 0)
                break;

            request.append (buffer, static_cast<size_t> (n));
        }

        // "GET <path> HTTP/1.1"
        const auto start = request.find (' ');
        // For "GET /a HTTP/1.1" start is 3 and end is 6, which gives the 2 characters "/a".
        // Without two spaces the path is empty, and is still recorded and handled.
        const auto end = request.find (' ', start + 1);
        return start == std::string::npos || end == std::string::npos ? std::string {}
                                                                      : request.substr (start + 1, end - start - 1);
    }

    std::function<std::string (const std::string&)> handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop { false };
    mutable std::mutex mutex;
    std::vector<std::string> paths;
    std::thread thread;
};
