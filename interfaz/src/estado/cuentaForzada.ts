// The flag that makes the next sign-in ask the panel for the credentials again. It outlives the
// page (local storage); a storage that cannot be read counts as the flag not set.
const CLAVE = 'qrl.forzarCuenta';

export function cuentaForzada(): boolean {
  try {
    return localStorage.getItem(CLAVE) === '1';
  } catch {
    return false;
  }
}

export function forzarCuenta(): void {
  try {
    localStorage.setItem(CLAVE, '1');
  } catch {
    // Without storage the next sign-in may reuse the browser's session; nothing else breaks.
  }
}

export function olvidarCuentaForzada(): void {
  try {
    localStorage.removeItem(CLAVE);
  } catch {
    // Same as above.
  }
}
