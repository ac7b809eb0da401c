// Program entry of the player on Linux.
int main() { return 0; }
