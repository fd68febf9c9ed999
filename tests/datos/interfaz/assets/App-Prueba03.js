export const nombre = "Quenlora";
