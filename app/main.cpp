#include <cstdio>

int main()
{
    std::fputs("Quillmoor Booth: the window is not built yet.\n", stderr);
    return 1;
}
