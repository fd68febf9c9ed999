const p = await import("./App-Prueba03.js");
console.log("Menú", p.nombre);
