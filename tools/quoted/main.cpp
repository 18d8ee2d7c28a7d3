// tavrel-quoted: the quote service simulator on a loopback port.
#include "QuoteServer.h"

#include <iostream>
#include <stdexcept>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string &a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << QuotedUsage();
            return 0;
        }
    }
    try {
        QuoteServer server(ParseQuotedOptions(args));
        server.start();
        std::cout << server.baseUrl() << std::endl;
        server.wait(); // until the process is ended
    } catch (const std::exception &e) {
        std::cerr << "tavrel-quoted: " << e.what() << '\n' << QuotedUsage();
        return 2;
    }
}
