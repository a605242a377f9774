// The program of a floor's link check (cmake/Floors.cmake): it links the
// floor's every object with the floors below it, and is never run.
int main() { return 0; }
